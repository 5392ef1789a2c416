/*
 * Turns a property list into nested Qt values with libplist. A file is read whole and then takes
 * the same path as data already in memory: it is parsed into a tree, converted recursively from
 * the top-level dictionary down, and the tree is freed. Values are copied on the way, so the
 * result outlives the tree.
 */
#include "inspectors/PropertyList.h"

#include "model/RegularFile.h"

#include <QDateTime>
#include <QVariantList>
#include <limits>
#include <memory>
#include <plist/plist.h>

namespace {

// Property-list dates count from 2001-01-01 00:00:00 UTC.
constexpr qint64 referenceDate = 978'307'200;

QVariant toVariant(plist_t node) {
    switch (plist_get_node_type(node)) {
    case PLIST_STRING: {
        char* value = nullptr;
        plist_get_string_val(node, &value);
        const QString text = value ? QString::fromUtf8(value) : QString();
        // The library hands out a copy of the string, which the caller has to free.
        free(value);
        return text;
    }
    case PLIST_DATE: {
        int32_t sec = 0, usec = 0;
        plist_get_date_val(node, &sec, &usec);
        return QDateTime::fromMSecsSinceEpoch((referenceDate + sec) * 1000 + usec / 1000, Qt::UTC);
    }
    case PLIST_BOOLEAN: {
        uint8_t value = 0;
        plist_get_bool_val(node, &value);
        return bool(value);
    }
    case PLIST_UINT: {
        uint64_t value = 0;
        plist_get_uint_val(node, &value);
        return qint64(value);
    }
    case PLIST_REAL: {
        double value = 0;
        plist_get_real_val(node, &value);
        return value;
    }
    case PLIST_DATA: {
        uint64_t length = 0;
        // Points into the node itself, so it is not freed here; QByteArray makes the copy.
        const char* data = plist_get_data_ptr(node, &length);
        return QByteArray(data, qsizetype(length));
    }
    case PLIST_ARRAY: {
        QVariantList list;
        const uint32_t n = plist_array_get_size(node);
        for (uint32_t i = 0; i < n; ++i)
            list.append(toVariant(plist_array_get_item(node, i)));
        return list;
    }
    case PLIST_DICT: {
        QVariantMap map;
        plist_dict_iter it = nullptr;
        plist_dict_new_iter(node, &it);
        for (;;) {
            char* key = nullptr;
            plist_t value = nullptr;
            plist_dict_next_item(node, it, &key, &value);
            // A null key marks the end. The key is a copy to free here, while the value still
            // belongs to the dictionary.
            if (!key) break;
            map.insert(QString::fromUtf8(key), toVariant(value));
            free(key);
        }
        free(it);
        return map;
    }
    default:
        // Other node types, such as UIDs, become an invalid variant.
        return {};
    }
}

} // namespace

std::optional<QVariantMap> PropertyList::dictionaryFromData(const QByteArray& data) {
    // The parser takes a 32-bit length, so larger data is refused before the cast below could cut
    // it.
    if (data.isEmpty() || quint64(data.size()) > std::numeric_limits<uint32_t>::max()) return std::nullopt;
    plist_t root = nullptr;
    plist_from_memory(data.constData(), uint32_t(data.size()), &root);
    if (!root) return std::nullopt;
    // Frees the tree on each return below, also when the top level is no dictionary.
    std::unique_ptr<void, void (*)(plist_t)> owner(root, plist_free);
    if (plist_get_node_type(root) != PLIST_DICT) return std::nullopt;
    return toVariant(root).toMap();
}

std::optional<QVariantMap> PropertyList::dictionary(const QString& path) {
    const auto bytes = RegularFile::read(path, RegularFile::smallFileLimit).bytes;
    if (!bytes) return std::nullopt;
    return dictionaryFromData(*bytes);
}
