#include "inspectors/GitConfigRemotes.h"

#include <algorithm>

namespace {

// git's own character classes: ASCII only, and white space without \v and \f.
bool isSpace(int c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}
bool isAlpha(int c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool isKeyChar(int c) {
    return isAlpha(c) || (c >= '0' && c <= '9') || c == '-';
}
char lower(int c) {
    return char(c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c);
}

// Reads a config text character by character as git does: CR LF counts as one
// line break, and the end of the text as a last line break.
class Reader {
public:
    explicit Reader(const QByteArray& text) : text(text) {
        if (text.startsWith("\xEF\xBB\xBF")) pos = 3;
    }
    int next() {
        if (pos >= text.size()) {
            eof = true;
            return '\n';
        }
        const int c = uchar(text[pos++]);
        if (c == '\r' && pos < text.size() && text[pos] == '\n') {
            ++pos;
            return '\n';
        }
        return c;
    }
    bool eof = false;

private:
    const QByteArray& text;
    qsizetype pos = 0;
};

// `[section "subsection"]` after the first white space of a section header.
bool extendedSection(Reader& in, QByteArray& name, int c) {
    do {
        if (c == '\n') return false;
        c = in.next();
    } while (isSpace(c));
    if (c != '"') return false;
    name += '.';
    for (;;) {
        c = in.next();
        if (c == '\n') return false;
        if (c == '"') break;
        if (c == '\\') {
            c = in.next();
            if (c == '\n') return false;
        }
        name += char(c);
    }
    return in.next() == ']';
}

// A section header after its "[": the old `[section.subsection]` form is
// lowered as a whole.
bool section(Reader& in, QByteArray& name) {
    for (;;) {
        const int c = in.next();
        if (in.eof) return false;
        if (c == ']') return true;
        if (isSpace(c)) return extendedSection(in, name, c);
        if (!isKeyChar(c) && c != '.') return false;
        name += lower(c);
    }
}

// A value after its "=": quotes, escapes, comments, white space runs and
// continued lines.
std::optional<QByteArray> value(Reader& in) {
    QByteArray out;
    bool quote = false;
    bool comment = false;
    int space = 0;
    for (;;) {
        int c = in.next();
        if (c == '\n') {
            if (quote) return std::nullopt;
            return out;
        }
        if (comment) continue;
        if (isSpace(c) && !quote) {
            if (!out.isEmpty()) ++space;
            continue;
        }
        if (!quote && (c == ';' || c == '#')) {
            comment = true;
            continue;
        }
        for (; space; --space)
            out += ' ';
        if (c == '\\') {
            c = in.next();
            switch (c) {
            case '\n':
                continue;
            case 't':
                c = '\t';
                break;
            case 'b':
                c = '\b';
                break;
            case 'n':
                c = '\n';
                break;
            case '\\':
            case '"':
                break;
            default:
                return std::nullopt;
            }
            out += char(c);
            continue;
        }
        if (c == '"') {
            quote = !quote;
            continue;
        }
        out += char(c);
    }
}

// One setting of a config text: its full key (section and name in lower case,
// the subsection as written) and its value, none for a key without "=".
struct Setting {
    QByteArray key;
    std::optional<QByteArray> value;
};

struct Key {
    QByteArray section;
    std::optional<QByteArray> subsection;
    QByteArray name;
};

// Splits a full key as git does: the section up to the first dot, the name
// after the last, the subsection between them.
Key split(const QByteArray& key) {
    const qsizetype first = key.indexOf('.');
    const qsizetype last = key.lastIndexOf('.');
    Key out;
    out.section = key.left(first);
    out.name = key.mid(last + 1);
    if (last > first) out.subsection = key.mid(first + 1, last - first - 1);
    return out;
}

// Settings that change what any remote's address reads as, wherever they stand.
bool rewritesRemotes(const Key& key) {
    return key.section == "include" || key.section == "includeif" || key.name == "insteadof" ||
           key.name == "pushinsteadof";
}

// A remote setting git reads as a yes or no, and refuses when it is neither.
bool isFlagKey(const QByteArray& name) {
    return name == "mirror" || name == "skipdefaultupdate" || name == "skipfetchall" || name == "prune" ||
           name == "prunetags" || name == "promisor";
}

bool isFlag(const std::optional<QByteArray>& value) {
    if (!value) return true;
    const QByteArray v = value->toLower();
    return v.isEmpty() || v == "true" || v == "false" || v == "yes" || v == "no" || v == "on" || v == "off" ||
           v == "1" || v == "0";
}

// The settings of a config text in their order; nothing when git would refuse
// the text or read it in a way not followed here.
std::optional<QList<Setting>> settings(const QByteArray& text) {
    // A NUL ends git's strings early, and a partial byte-order mark is refused.
    if (text.contains('\0') || (text.startsWith('\xEF') && !text.startsWith("\xEF\xBB\xBF")))
        return std::nullopt;
    QList<Setting> out;
    Reader in(text);
    QByteArray stem;
    bool comment = false;
    for (;;) {
        int c = in.next();
        if (c == '\n') {
            if (in.eof) return out;
            comment = false;
            continue;
        }
        if (comment || isSpace(c)) continue;
        if (c == '#' || c == ';') {
            comment = true;
            continue;
        }
        if (c == '[') {
            stem.clear();
            if (!section(in, stem) || stem.isEmpty()) return std::nullopt;
            stem += '.';
            continue;
        }
        // A key outside every section is not followed here.
        if (!isAlpha(c) || stem.isEmpty()) return std::nullopt;
        Setting setting;
        setting.key = stem + lower(c);
        for (;;) {
            c = in.next();
            if (in.eof || !isKeyChar(c)) break;
            setting.key += lower(c);
        }
        while (c == ' ' || c == '\t')
            c = in.next();
        if (c != '\n') {
            if (c != '=') return std::nullopt;
            setting.value = value(in);
            if (!setting.value) return std::nullopt;
        }
        out << setting;
    }
}

} // namespace

std::optional<QList<GitConfigRemotes::Remote>> GitConfigRemotes::repositoryRemotes(const QByteArray& text) {
    const auto all = settings(text);
    if (!all) return std::nullopt;
    QList<Remote> remotes;
    for (const Setting& setting : *all) {
        const Key key = split(setting.key);
        if (rewritesRemotes(key)) return std::nullopt;
        if (key.section == "extensions" && key.name == "worktreeconfig") return std::nullopt;
        if (key.section != "remote" || !key.subsection) continue;
        const QByteArray& name = *key.subsection;
        // git warns about and skips names beginning with "/"; an empty one is not followed here.
        if (name.isEmpty() || name.startsWith('/')) return std::nullopt;
        // A line break in any address would break the lines of `git remote -v`.
        if (setting.value && setting.value->contains('\n')) return std::nullopt;
        if (isFlagKey(key.name) && !isFlag(setting.value)) return std::nullopt;
        // Every other known setting needs a value, and git refuses one without.
        if (!isFlagKey(key.name) && !setting.value) return std::nullopt;
        auto remote =
            std::find_if(remotes.begin(), remotes.end(), [&](const Remote& r) { return r.name == name; });
        if (remote == remotes.end()) {
            remotes << Remote{name, {}, std::nullopt};
            remote = remotes.end() - 1;
        }
        if (key.name == "url") {
            // An empty address is not followed here.
            if (setting.value->isEmpty()) return std::nullopt;
            remote->urls << *setting.value;
        } else if (key.name == "partialclonefilter") {
            remote->filter = setting.value;
        }
    }
    return remotes;
}

bool GitConfigRemotes::leavesRemotesAlone(const QByteArray& text) {
    const auto all = settings(text);
    if (!all) return false;
    for (const Setting& setting : *all) {
        const Key key = split(setting.key);
        if (rewritesRemotes(key) || key.section == "remote") return false;
    }
    return true;
}

QString GitConfigRemotes::listing(QList<Remote> remotes) {
    // git sorts by the bytes of the names.
    std::sort(remotes.begin(), remotes.end(),
              [](const Remote& a, const Remote& b) { return qstrcmp(a.name, b.name) < 0; });
    QByteArray out;
    for (const Remote& remote : std::as_const(remotes)) {
        out += remote.name + '\t';
        if (!remote.urls.isEmpty()) {
            out += remote.urls.first() + " (fetch)";
            if (remote.filter) out += " [" + *remote.filter + ']';
        }
        out += '\n';
    }
    return QString::fromUtf8(out);
}
