/*
 * Builds a throwaway certificate chain by running the openssl command three times: a self-signed
 * authority, a signing request for the server, and the server certificate signed by that
 * authority. Each step reads files that an earlier one left in the folder, so the order is fixed
 * and the folder must already exist. The PEM files are then loaded into Qt objects, and the caller
 * gets either the complete set or nullopt.
 */
#pragma once

// A test certificate authority and a certificate for 127.0.0.1 that it signed,
// made with openssl for this run.

#include "model/Shell.h"

#include <QDir>
#include <QFile>
#include <QSslCertificate>
#include <QSslKey>
#include <QStringList>
#include <optional>

struct TestCertificates {
    QSslCertificate authority;
    QSslCertificate server;
    QSslKey serverKey;

    // Writes the keys and certificates into `folder`; the authority is called `authorityName`.
    static std::optional<TestCertificates> make(const QString& folder, const QString& authorityName) {
        const QDir dir(folder);
        // Logs the command and openssl's own output, because the caller sees only nullopt.
        const auto run = [](const QStringList& arguments) {
            const Shell::RunResult result = Shell::run(QStringLiteral("/usr/bin/openssl"), arguments, 60);
            if (!result.ok)
                qWarning("openssl %s failed: %s", qPrintable(arguments.join(' ')), qPrintable(result.output));
            return result.ok;
        };
        // A file that cannot be opened yields empty bytes, hence a null certificate or key, which
        // the last check catches.
        const auto read = [&](const QString& name) {
            QFile file(dir.filePath(name));
            return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        };
        QFile ext(dir.filePath("server.ext"));
        if (!ext.open(QIODevice::WriteOnly)) return std::nullopt;
        ext.write("basicConstraints=CA:FALSE\nextendedKeyUsage=serverAuth\nsubjectAltName=IP:127.0.0.1\n");
        // Closing flushes the text to disk before the signing command reads it.
        ext.close();

        // With -nodes the keys stay unencrypted, so openssl asks for no passphrase and QSslKey
        // needs none.
        const QStringList ec{"-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes"};
        if (!run(QStringList{"req", "-x509"} + ec +
                 QStringList{"-keyout", dir.filePath("ca.key"), "-out", dir.filePath("ca.pem"), "-days", "2",
                             "-subj", "/CN=" + authorityName, "-addext", "basicConstraints=critical,CA:TRUE",
                             "-addext", "keyUsage=critical,keyCertSign,cRLSign"}) ||
            !run(QStringList{"req"} + ec +
                 QStringList{"-keyout", dir.filePath("server.key"), "-out", dir.filePath("server.csr"),
                             "-subj", "/CN=127.0.0.1"}) ||
            !run({"x509", "-req", "-in", dir.filePath("server.csr"), "-CA", dir.filePath("ca.pem"), "-CAkey",
                  dir.filePath("ca.key"), "-CAcreateserial", "-out", dir.filePath("server.pem"), "-days", "2",
                  "-extfile", dir.filePath("server.ext")}))
            return std::nullopt;

        TestCertificates c{QSslCertificate(read("ca.pem")), QSslCertificate(read("server.pem")),
                           QSslKey(read("server.key"), QSsl::Ec)};
        if (c.authority.isNull() || c.server.isNull() || c.serverKey.isNull()) return std::nullopt;
        return c;
    }
};
