/*
 * Builds folder and file nodes from a path and a size, and has helpers to check and print
 * rectangles. Sizes are taken as given and never summed from the children.
 */
#pragma once

// Small folder trees for the treemap tests.

#include "model/Models.h"

#include <QList>
#include <QRectF>
#include <QString>
#include <QTest>
#include <cmath>

namespace TreeFixture {

// The name is what follows the last slash; a path without one is used whole, since -1 + 1 is 0.
inline FolderNodePtr folder(const QString& path, qint64 size, const QList<FolderNodePtr>& children = {}) {
    auto node = FolderNode::make(path, path.mid(path.lastIndexOf(QLatin1Char('/')) + 1), size, false);
    node->children = children;
    return node;
}

inline FolderNodePtr file(const QString& path, qint64 size) {
    return FolderNode::make(path, path.mid(path.lastIndexOf(QLatin1Char('/')) + 1), size, true);
}

// A folder of `count` children of the given sizes, named c0, c1, … under `path`.
inline FolderNodePtr withSizes(const QString& path, qint64 size, const QList<qint64>& sizes) {
    QList<FolderNodePtr> children;
    for (qsizetype i = 0; i < sizes.size(); ++i)
        children.append(folder(path + QStringLiteral("/c") + QString::number(i), sizes[i]));
    return folder(path, size, children);
}

// The finite checks also catch NaN; an empty rectangle passes.
inline bool sane(const QRectF& r) {
    return std::isfinite(r.x()) && std::isfinite(r.y()) && std::isfinite(r.width()) &&
           std::isfinite(r.height()) && r.width() >= 0 && r.height() >= 0;
}

// The tolerance is absolute and applies to each of the four values; a NaN compares as not near.
inline bool near(const QRectF& a, const QRectF& b) {
    constexpr double eps = 1e-9;
    return std::abs(a.x() - b.x()) < eps && std::abs(a.y() - b.y()) < eps &&
           std::abs(a.width() - b.width()) < eps && std::abs(a.height() - b.height()) < eps;
}

inline QString describe(const QList<QRectF>& rects) {
    QStringList parts;
    for (const auto& r : rects)
        parts.append(QStringLiteral("(%1, %2, %3, %4)").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height()));
    return parts.join(QStringLiteral(" "));
}

} // namespace TreeFixture
