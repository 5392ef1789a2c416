#pragma once

#include <QString>
#include <QStringList>

// What kind of file a path names, judged from its name alone.
namespace FileKind {

struct Info {
    QString title;    // looked up in the string tables
    QStringList tags; // plain: none, one hint, or "Generated" and one hint
};

Info describe(const QString& path);

} // namespace FileKind
