/*
 * Decides which paths a catalogue may name and which shell commands it may bring. The checks
 * return the reason for a refusal and nullopt for acceptance. checkCommand cuts a line into simple
 * commands with segments(), holds each one against fixed templates, and passes the quoted paths
 * inside it to checkPath, so a path in a command obeys the same rules as a path in a location.
 * Whatever the tables and templates do not provide for is refused.
 */
#include "model/RulesPolicy.h"

#include "model/PathUtil.h"

#include <algorithm>

namespace {

// The one quoted word that skips checkPath: its trailing slash would count as an empty component
// there, and every template `mv` has to end with it.
const QString trashWord = QStringLiteral("$HOME/.Trash/");
const QString echoPrefix = QStringLiteral("echo ");

// Blanks of every kind and tabs; line ends are not trimmed.
bool isHorizontalSpace(QChar c) {
    return c == QLatin1Char('\t') || c.category() == QChar::Separator_Space;
}

QString trimmedHorizontally(const QString& text) {
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isHorizontalSpace(text.at(begin)))
        ++begin;
    // The test against `begin` ends the scan on a text of blanks alone, which comes back empty.
    while (end > begin && isHorizontalSpace(text.at(end - 1)))
        --end;
    return text.mid(begin, end - begin);
}

// Characters that start shell syntax the policy does not accept outside quotes.
// "||" is among them: what follows it runs when a removal failed, and a line
// ending in a message or a success would report the failure as done.
bool isForbiddenOutsideQuotes(QChar c) {
    // segments() tries the forms it does accept, "&&" and " >&2", before it asks here, so the "&"
    // and ">" that arrive are the unsupported ones.
    static const QString forbidden = QStringLiteral("|&><`\\\n\r(){}*?#~$");
    return forbidden.contains(c);
}

// A private path, a path inside one, or a folder holding one: removing any of
// them removes the secret.
std::optional<QString> privateReason(const QString& rel) {
    // The added slash keeps matches to whole components: ".ssh/id" is inside ".ssh", ".sshx" is
    // not. The last test works upwards: ".docker" is refused because it holds
    // ".docker/config.json".
    for (const QString& prefix : RulesPolicy::privateHomePrefixes())
        if (rel == prefix || rel.startsWith(prefix + QLatin1Char('/')) ||
            prefix.startsWith(rel + QLatin1Char('/')))
            return QStringLiteral("private folder");
    return std::nullopt;
}

} // namespace

// Folders that may not be removed themselves, relative to the home folder; what lies inside them
// may be. The empty entry is the home folder itself. checkPath also refuses a glob directly inside
// one of them.
const QSet<QString>& RulesPolicy::protectedHomePaths() {
    static const QSet<QString> paths = {
        QString(),
        QStringLiteral("Applications"),
        QStringLiteral("Desktop"),
        QStringLiteral("Documents"),
        QStringLiteral("Downloads"),
        QStringLiteral("Movies"),
        QStringLiteral("Music"),
        QStringLiteral("Pictures"),
        QStringLiteral("Public"),
        QStringLiteral("Sites"),
        QStringLiteral("Library"),
        QStringLiteral("Library/Application Support"),
        QStringLiteral("Library/Containers"),
        QStringLiteral("Library/Group Containers"),
        QStringLiteral("Library/Mobile Documents"),
        QStringLiteral("Library/Preferences"),
        QStringLiteral("Library/Mail"),
        QStringLiteral("Library/Messages"),
        QStringLiteral("Library/Developer"),
        QStringLiteral("Developer"),
        QStringLiteral("Projects"),
        QStringLiteral("dev"),
        QStringLiteral("code"),
        QStringLiteral("src"),
        QStringLiteral("go"),
        QStringLiteral(".config"),
        QStringLiteral(".local"),
        QStringLiteral(".local/share"),
        QStringLiteral(".cache"),
    };
    return paths;
}

// Stricter than the protected folders: privateReason refuses the entry, everything below it and
// every folder above it. Adding "a/b/c" here therefore also blocks "a" and "a/b".
const QStringList& RulesPolicy::privateHomePrefixes() {
    static const QStringList prefixes = {
        QStringLiteral(".ssh"),
        QStringLiteral(".gnupg"),
        QStringLiteral("Library/Keychains"),
        // The keyring of Linux desktops holds the same secrets as the keychain.
        QStringLiteral(".local/share/keyrings"),
        QStringLiteral(".aws"),
        QStringLiteral(".kube/config"),
        QStringLiteral(".netrc"),
        QStringLiteral(".password-store"),
        // Where the usual developer tools keep tokens and passwords on Linux.
        QStringLiteral(".docker/config.json"),
        QStringLiteral(".git-credentials"),
        QStringLiteral(".config/git/credentials"),
        QStringLiteral(".config/gh/hosts.yml"),
        QStringLiteral(".npmrc"),
        QStringLiteral(".cargo/credentials.toml"),
        QStringLiteral(".pypirc"),
        QStringLiteral(".config/gcloud"),
        QStringLiteral(".azure"),
        QStringLiteral(".terraform.d/credentials.tfrc.json"),
        QStringLiteral(".gem/credentials"),
        QStringLiteral(".m2/settings.xml"),
        QStringLiteral(".m2/settings-security.xml"),
        QStringLiteral(".gradle/gradle.properties"),
        QStringLiteral(".composer/auth.json"),
        QStringLiteral(".config/composer/auth.json"),
        QStringLiteral(".cargo/credentials"),
        QStringLiteral(".dockercfg"),
        QStringLiteral(".vault-token"),
        QStringLiteral(".config/hub"),
        QStringLiteral(".config/rclone"),
        // Sign-ins of coding agents, model hubs, registries, clouds and databases.
        QStringLiteral(".claude/.credentials.json"),
        QStringLiteral(".codex/auth.json"),
        QStringLiteral(".cache/huggingface/token"),
        QStringLiteral(".huggingface/token"),
        QStringLiteral(".config/containers/auth.json"),
        QStringLiteral(".oci"),
        QStringLiteral(".config/op"),
        QStringLiteral(".config/doctl"),
        QStringLiteral(".s3cfg"),
        QStringLiteral(".pgpass"),
        QStringLiteral(".vagrant.d/insecure_private_key"),
    };
    return prefixes;
}

// Each root needs its trailing slash, since it is compared as a plain prefix: without it
// "/Library/Audio" would also let "/Library/AudioOther" through.
const QStringList& RulesPolicy::systemRoots() {
    static const QStringList roots = {
        QStringLiteral("/Library/Developer/"),
        QStringLiteral("/Library/Application Support/"),
        QStringLiteral("/Library/Audio/"),
        QStringLiteral("/private/var/tmp/"),
    };
    return roots;
}

// Bare names, compared exactly, so a tool given with a path is refused. This limits the `tool`
// field; what a command line itself may start is set by the templates.
const QSet<QString>& RulesPolicy::allowedTools() {
    static const QSet<QString> tools = {
        QStringLiteral("brew"),     QStringLiteral("bun"),     QStringLiteral("conda"),
        QStringLiteral("docker"),   QStringLiteral("flutter"), QStringLiteral("go"),
        QStringLiteral("minikube"), QStringLiteral("npm"),     QStringLiteral("ollama"),
        QStringLiteral("pip"),      QStringLiteral("pnpm"),    QStringLiteral("podman"),
        QStringLiteral("uv"),       QStringLiteral("xcrun"),   QStringLiteral("yarn"),
    };
    return tools;
}

// Each template describes one whole simple command. Paths must stand in double quotes and begin
// with $HOME/, and the character class keeps out a further "$", a backtick, a backslash and a
// closing quote, so the shell expands nothing but $HOME. checkLine cuts five characters, the
// length of "$HOME", off each quoted word, so a new template with double quotes has to keep that
// form.
const QStringList& RulesPolicy::commandTemplates() {
    static const QStringList templates = {
        QStringLiteral(R"(rm -rf( "\$HOME/[^"$`\\]+")+)"),
        QStringLiteral(R"(chmod -R u\+w "\$HOME/[^"$`\\]+")"),
        QStringLiteral(R"(mv( "\$HOME/[^"$`\\]+")+ "\$HOME/\.Trash/")"),
        QStringLiteral(
            R"((docker|podman) (system|builder|image|container|volume|network) prune( (-a|-f|--all|--force|--volumes))*)"),
        QStringLiteral(
            R"(xcrun simctl (shutdown all|delete unavailable|delete [0-9A-Fa-f-]{36}|runtime delete [0-9A-Fa-f-]{36}))"),
        QStringLiteral(R"(ollama rm [A-Za-z0-9._:/@-]+)"),
        QStringLiteral(R"(brew (cleanup( (--prune=all|-s))*|autoremove))"),
        QStringLiteral(R"(pnpm store prune)"),
        QStringLiteral(R"(yarn cache clean)"),
        QStringLiteral(R"(npm cache clean --force)"),
        QStringLiteral(R"(bun pm cache rm)"),
        QStringLiteral(R"(pip cache purge)"),
        QStringLiteral(R"(uv cache (clean|prune))"),
        QStringLiteral(R"(go clean -(modcache|cache|testcache))"),
        QStringLiteral(R"(conda clean (--all|-a)( -y)?)"),
        QStringLiteral(R"(flutter pub cache clean -f)"),
        QStringLiteral(R"(minikube delete --all --purge)"),
        QStringLiteral(R"(echo '[^']*'( >&2)?)"),
        QStringLiteral(R"(exit [01])"),
    };
    return templates;
}

const QList<QRegularExpression>& RulesPolicy::compiled() {
    // Built once, on first use. The group keeps a "|" at the top level of a template between the
    // two anchors; without it each anchor would bind to one alternative.
    static const QList<QRegularExpression> patterns = [] {
        QList<QRegularExpression> out;
        // \z rather than $: a "$" before a final line feed must not let "x\n" pass.
        for (const QString& t : commandTemplates())
            out.append(QRegularExpression(QStringLiteral("\\A(?:") + t + QStringLiteral(")\\z")));
        return out;
    }();
    return patterns;
}

// The two ranges are U+0000 to U+001F and U+007F to U+009F: escape (1b) and delete (7f) count, a
// blank (20) does not.
bool RulesPolicy::isControlCharacter(QChar c) {
    const char16_t u = c.unicode();
    return u < 0x20 || (u >= 0x7f && u <= 0x9f);
}

QString RulesPolicy::visibleControls(const QString& text) {
    QString out;
    for (const QChar c : text) {
        // The two Unicode separators end a line too.
        const bool shownAsCode = isControlCharacter(c) || c == QChar::LineSeparator || c == QChar::ParagraphSeparator;
        out += shownAsCode ? QStringLiteral("\\u%1").arg(int(c.unicode()), 4, 16, QLatin1Char('0')) : QString(c);
    }
    return out;
}

bool RulesPolicy::hasControlCharacter(const QString& text) {
    return std::any_of(text.cbegin(), text.cend(), isControlCharacter);
}

std::optional<QString> RulesPolicy::checkPath(const QString& input) {
    if (RulesPolicy::hasControlCharacter(input)) return QStringLiteral("control character");
    const QString home = PathUtil::home();
    QString path = input;
    // mid(1) drops the "~" and keeps the slash, so "~/a" becomes the home folder followed by "/a".
    // A form like "~name/a" is left as it is and fails the next test.
    if (input == QLatin1String("~"))
        path = home;
    else if (input.startsWith(QLatin1String("~/")))
        path = home + input.mid(1);

    if (!path.startsWith(QLatin1Char('/'))) return QStringLiteral("must start with ~/ or /");

    const QStringList pieces = path.split(QLatin1Char('/'));
    // Starts at 1 because the piece before the leading slash is empty. A trailing slash leaves an
    // empty last piece, so "~/a/" is refused just as "~//a" is.
    for (qsizetype i = 1; i < pieces.size(); ++i) {
        const QString& piece = pieces.at(i);
        if (piece.isEmpty() || piece == QLatin1String(".") || piece == QLatin1String(".."))
            return QStringLiteral("no '.', '..' or empty components");
    }
    for (qsizetype i = 1; i + 1 < pieces.size(); ++i)
        if (pieces.at(i).contains(QLatin1Char('*'))) return QStringLiteral("'*' only in the last component");
    const QString& last = pieces.last();
    // Some fixed text is required beside the star: "log*" passes, "*" and "**" do not.
    if (!last.isEmpty() && last.count(QLatin1Char('*')) == last.size())
        return QStringLiteral("last component can't be only '*'");

    // Comparing with the slash added keeps a neighbour such as /home/sam2 from counting as inside
    // /home/sam.
    if (path == home || path.startsWith(home + QLatin1Char('/'))) {
        QString rel = path.mid(home.size());
        while (rel.startsWith(QLatin1Char('/')))
            rel.remove(0, 1);
        while (rel.endsWith(QLatin1Char('/')))
            rel.chop(1);
        // For the home folder itself `rel` is empty, which the table lists.
        if (protectedHomePaths().contains(rel)) return QStringLiteral("protected folder");
        // A glob reaches several entries of its parent, so the parent is tested as well:
        // "~/Library/Cach*" is refused because of "Library", and "~/log*" because its parent is
        // the home folder. "~/Library/Caches/log*" gets past this step.
        if (path.contains(QLatin1Char('*'))) {
            const qsizetype slash = rel.lastIndexOf(QLatin1Char('/'));
            const QString parent = slash < 0 ? QString() : rel.left(slash);
            if (protectedHomePaths().contains(parent))
                return QStringLiteral("glob inside a protected folder");
        }
        return privateReason(rel);
    }

    // Outside the home folder just the listed roots count, and something must follow the root.
    for (const QString& root : systemRoots())
        if (path.startsWith(root) && path.size() > root.size()) return std::nullopt;
    return QStringLiteral("outside the home folder and allowed system folders");
}

// The protected and private tests again, for a path that is already absolute and a home folder
// given by the caller. It does not look at form or system roots, and a path that does not start
// with the home folder and a slash gets no objection here.
std::optional<QString> RulesPolicy::checkExpandedPath(const QString& path, const QString& home) {
    if (!path.startsWith(home + QLatin1Char('/'))) return std::nullopt;
    const QString rel = path.mid(home.size() + 1);
    if (protectedHomePaths().contains(rel)) return QStringLiteral("protected folder");
    return privateReason(rel);
}

// Cuts a line into simple commands at ";" and "&&" outside quotes, and gives nullopt for syntax it
// does not support. The separators are dropped, so both count alike afterwards. rm -rf "$HOME/a"
// && echo 'x; y' gives two segments, since the semicolon is inside quotes.
std::optional<QStringList> RulesPolicy::segments(const QString& line) {
    QStringList finished;
    QString current;
    QChar quote; // null: outside quotes
    const qsizetype n = line.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = line.at(i);
        const QChar next = i + 1 < n ? line.at(i + 1) : QChar();
        if (!quote.isNull()) {
            // The quotes stay in the segment because the templates match them.
            if (c == quote) {
                current.append(c);
                quote = QChar();
            } else if (quote == QLatin1Char('"')) {
                // Inside double quotes the shell still acts on these characters and on "$(", so
                // they end the scan. A plain "$" passes, as $HOME needs it, and the templates then
                // settle where it may stand.
                if (c == QLatin1Char('`') || c == QLatin1Char('\\')) return std::nullopt;
                if (c == QLatin1Char('$') && next == QLatin1Char('(')) return std::nullopt;
                current.append(c);
            } else {
                // Inside single quotes the shell takes everything literally, so any character is
                // kept.
                current.append(c);
            }
            continue;
        }
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            current.append(c);
            quote = c;
        } else if (c == QLatin1Char(';')) {
            finished.append(current);
            current.clear();
        } else if (c == QLatin1Char('&') && next == QLatin1Char('&')) {
            finished.append(current);
            current.clear();
            // Steps over the second "&", which would otherwise be refused as a single one on the
            // next round.
            ++i;
        } else if (c == QLatin1Char('>') && current.endsWith(QLatin1Char(' ')) && next == QLatin1Char('&') &&
                   i + 2 < n && line.at(i + 2) == QLatin1Char('2')) {
            current.append(QLatin1String(">&2"));
            i += 2;
        } else if (isForbiddenOutsideQuotes(c)) {
            return std::nullopt;
        } else {
            current.append(c);
        }
    }
    // A quote left open means the rest of the line was not read as the shell would read it.
    if (!quote.isNull()) return std::nullopt;
    finished.append(current);

    QStringList out;
    for (const QString& segment : finished) {
        const QString trimmed = trimmedHorizontally(segment);
        // Refuses an empty line, a doubled separator and a trailing one: "a;" ends with an empty
        // segment. A returned list therefore holds at least one command.
        if (trimmed.isEmpty()) return std::nullopt;
        out.append(trimmed);
    }
    return out;
}

namespace {

// The patterns are anchored at both ends, so one match covers the whole segment and no extra text
// can follow a known command.
bool isAllowListed(const QString& segment) {
    for (const QRegularExpression& pattern : RulesPolicy::compiled())
        if (pattern.match(segment).hasMatch()) return true;
    return false;
}

// The words between double quotes: every second piece when split at '"'.
QStringList quotedWords(const QString& segment) {
    // Needs a segment that has matched a template, because then text stands before the first quote
    // and a blank between the words. rm -rf "$HOME/a" "$HOME/b" splits into the command, $HOME/a,
    // a blank and $HOME/b, and the pieces at 1 and 3 are the words.
    const QStringList pieces = segment.split(QLatin1Char('"'), Qt::SkipEmptyParts);
    QStringList words;
    for (qsizetype i = 1; i < pieces.size(); i += 2)
        words.append(pieces.at(i));
    return words;
}

std::optional<QString> checkLine(const QString& line) {
    // Three steps that depend on each other: split, match against the templates, then check the
    // paths inside. The first refusal ends the check and is what the caller sees.
    const auto parts = RulesPolicy::segments(line);
    if (!parts) return QStringLiteral("unsupported shell syntax in: ") + line;
    for (qsizetype i = 0; i < parts->size(); ++i) {
        const QString& segment = parts->at(i);
        // It would end the line as a success whatever the commands before it did.
        if (i > 0 && segment == QLatin1String("exit 0"))
            return QStringLiteral("'exit 0' after another command in: ") + line;
        const bool isEcho = segment.startsWith(echoPrefix);
        // The text of an echo is a message for the user and may well contain dots, so it is
        // exempt. For other commands this runs before the template match and gives the clearer
        // reason.
        if (segment.contains(QLatin1String("..")) && !isEcho) return QStringLiteral("'..' in: ") + segment;
        if (!isAllowListed(segment)) return QStringLiteral("not in the command allowlist: ") + segment;
        // An echo is not searched for paths: a double quote in its message is ordinary text.
        if (isEcho) continue;
        for (const QString& word : quotedWords(segment)) {
            if (word == trashWord) continue;
            // Drops the five characters of "$HOME" and puts "~" in front, so "$HOME/Library/x" is
            // judged as "~/Library/x" by the rules for locations.
            if (const auto reason = RulesPolicy::checkPath(QLatin1Char('~') + word.mid(5)))
                return word + QStringLiteral(": ") + *reason;
        }
    }
    return std::nullopt;
}

} // namespace

std::optional<QString> RulesPolicy::checkCommand(const ToolCommand& command) {
    // Comes first because the later reasons repeat the command's text, and because quoted text may
    // hold characters that segments() lets through.
    for (const QString& text :
         {command.tool.value_or(QString()), command.run, command.fallback.value_or(QString())})
        if (RulesPolicy::hasControlCharacter(text))
            return QStringLiteral("control character in: ") + visibleControls(text);
    if (command.tool && !allowedTools().contains(*command.tool))
        return QStringLiteral("tool ") + *command.tool + QStringLiteral(" not allowed");
    if (command.run.isEmpty()) {
        // An empty `run` is accepted for this one tool. A command without a tool compares unequal
        // here and is refused.
        if (command.tool == QStringLiteral("ollama")) return std::nullopt;
        return QStringLiteral("empty command");
    }
    if (const auto reason = checkLine(command.run)) return reason;
    // The fallback has to meet the same rules as the main line.
    if (command.fallback)
        if (const auto reason = checkLine(*command.fallback)) return reason;
    // A manual step is shown and never run, so it may hold nothing to run.
    if (command.isManual() && !onlyTellsTheUser(command.run))
        return QStringLiteral("a manual step may only print a message: ") + command.run;
    return std::nullopt;
}

// True when the line consists of nothing but echo messages and exits: echo 'Open the app'; exit 1
// qualifies, while one removal among the parts does not. A line that segments() refuses gives
// false.
bool RulesPolicy::onlyTellsTheUser(const QString& line) {
    // Repeats the echo and exit templates of commandTemplates(), so a change to those has to be
    // made here too.
    static const QRegularExpression message(QStringLiteral(R"(\A(?:echo '[^']*'( >&2)?|exit [01])\z)"));
    const auto parts = segments(line);
    // The control character test is needed because the class for the quoted message would also
    // match a line feed. all_of cannot pass on an empty list, as segments() does not return one.
    return parts && !RulesPolicy::hasControlCharacter(line) &&
           std::all_of(parts->cbegin(), parts->cend(),
                       [](const QString& part) { return message.match(part).hasMatch(); });
}
