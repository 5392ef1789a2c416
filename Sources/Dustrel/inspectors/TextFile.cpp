/*
 * Reads a small file whole and decodes it strictly, refusing damaged text.
 */
#include "inspectors/TextFile.h"

#include "model/RegularFile.h"

#include <QStringDecoder>

std::optional<QString> TextFile::readUtf8(const QString& path) {
    const auto bytes = RegularFile::read(path, RegularFile::smallFileLimit).bytes;
    if (!bytes) return std::nullopt;
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(*bytes);
    // Meaningful only now: the decoding ran when its result became a QString.
    if (decoder.hasError()) return std::nullopt;
    return text;
}
