/*
 * Checks the policy that decides which paths and shell lines a clean-up may touch, by comparing
 * its answers with tables of expected reasons. Qt Test fills a table from each _data slot, then
 * runs the slot of the same name once per row, and that slot hands the row to one static function
 * of RulesPolicy. Paths, line splitting and commands are judged from their text alone, while the
 * on-disk checks need a real folder tree with symbolic links, which makeHome() builds once and
 * both on-disk tables share. An empty optional means no objection; otherwise the exact wording is
 * compared, so rewording a message in the policy breaks rows here.
 */
#include "model/PathUtil.h"
#include "model/RulesPolicy.h"
#include "model/RulesPolicyOnDisk.h"

#include <QtTest>
#include <unistd.h>

using Reason = std::optional<QString>;
// Test columns carry their values through Qt's meta-type system. These declarations let addColumn
// and QFETCH handle the two std::optional types.
Q_DECLARE_METATYPE(Reason)
Q_DECLARE_METATYPE(std::optional<QStringList>)

class TestRulesPolicy : public QObject {
    Q_OBJECT
private slots:
    // Qt Test pairs slots by name: checkPath_data() supplies the rows for checkPath(), and so on
    // down the list. A slot renamed without its partner loses its rows.
    void checkPath_data();
    void checkPath();
    void segments_data();
    void segments();
    void checkCommand_data();
    void checkCommand();
    void checkExpandedPath_data();
    void checkExpandedPath();
    void checkOnDisk_data();
    void checkOnDisk();
    void checkLineOnDisk_data();
    void checkLineOnDisk();
    // Has no _data partner, so it runs once.
    void tables();

private:
    // Lives as long as the test object, so the tree stays in place between the two on-disk tests.
    // QTemporaryDir deletes it on destruction.
    QTemporaryDir fixture;
    // Stays empty until makeHome() has run, and that emptiness is how makeHome() knows there is
    // work to do.
    QString home; // in the fixture
    // Kept out of the private slots, since Qt Test would otherwise run it as a test of its own.
    void makeHome();
};

namespace {
// The policy answers with a reason to refuse, so having no reason is what lets a path or command
// through.
const Reason allowed = std::nullopt;
// Wraps the text in the column's own type. Qt Test compares the type of a streamed value with that
// of its column, so a bare string would not fit a Reason column.
Reason refused(const char* text) {
    return QString::fromUtf8(text);
}
// Turns a plain list into the optional that the "expected" column holds, for the same type match
// that refused() provides.
std::optional<QStringList> split(const QStringList& segments) {
    return segments;
}
} // namespace

// The rows fix three kinds of rule: the form of the path, folders protected only as themselves,
// and private places refused together with what lies in them. Where a path breaks more than one
// rule, the expected text also fixes which one is reported.
void TestRulesPolicy::checkPath_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<Reason>("reason");
    QTest::newRow("home") << "~" << refused("protected folder");
    // Splitting after the slash leaves an empty last component, so the complaint is about form,
    // although "~" without the slash is reported as a protected folder.
    QTest::newRow("home-trailing-slash") << "~/" << refused("no '.', '..' or empty components");
    QTest::newRow("library") << "~/Library" << refused("protected folder");
    // Protection covers the folder itself and not its contents: ~/Library is refused one row up,
    // while ~/Library/Caches passes.
    QTest::newRow("library-caches") << "~/Library/Caches" << allowed;
    QTest::newRow("below-protected") << "~/Desktop/old" << allowed;
    QTest::newRow("dot-cache-itself") << "~/.cache" << refused("protected folder");
    QTest::newRow("dot-cache-child") << "~/.cache/pip" << allowed;
    // Refused for its form before anyone works out that it leads to ~/Documents, so the reason
    // does not mention a protected folder.
    QTest::newRow("dotdot") << "~/Library/../Documents" << refused("no '.', '..' or empty components");
    QTest::newRow("dot") << "~/./x" << refused("no '.', '..' or empty components");
    QTest::newRow("double-slash") << "~/a//b" << refused("no '.', '..' or empty components");
    // A bare star would empty the whole folder. At least one other character must stand beside it,
    // which is why "*.log" passes below and "**" does not.
    QTest::newRow("star-only") << "~/Library/Caches/*" << refused("last component can't be only '*'");
    QTest::newRow("stars-only") << "~/Library/Caches/**" << refused("last component can't be only '*'");
    QTest::newRow("star-suffix") << "~/Library/Caches/*.log" << allowed;
    // A glob is judged by the folder it sits in. ~/Downloads is protected, so "*.dmg" directly
    // inside is refused, while the same kind of pattern in ~/Library/Caches passes.
    QTest::newRow("glob-in-downloads") << "~/Downloads/*.dmg" << refused("glob inside a protected folder");
    // The parent here is the home folder, which is itself protected, so a glob on its direct
    // children is refused too.
    QTest::newRow("glob-in-home") << "~/foo*" << refused("glob inside a protected folder");
    QTest::newRow("star-mid-path") << "~/Library/*/Cache" << refused("'*' only in the last component");
    QTest::newRow("ssh") << "~/.ssh" << refused("private folder");
    // Unlike a protected folder, a private one takes its contents with it.
    QTest::newRow("ssh-child") << "~/.ssh/known_hosts" << refused("private folder");
    // Names are compared as whole components. A plain prefix test on "~/.ssh" would wrongly catch
    // this one.
    QTest::newRow("sshx") << "~/.sshx" << allowed;
    // Here only the file is private, so its neighbour ~/.kube/cache stays allowed in the next row.
    QTest::newRow("kube-config") << "~/.kube/config" << refused("private folder");
    QTest::newRow("kube-cache") << "~/.kube/cache" << allowed;
    QTest::newRow("keychains") << "~/Library/Keychains/login.keychain-db" << refused("private folder");
    QTest::newRow("linux-keyrings") << "~/.local/share/keyrings" << refused("private folder");
    QTest::newRow("linux-keyring-file")
        << "~/.local/share/keyrings/login.keyring" << refused("private folder");
    QTest::newRow("docker-credentials") << "~/.docker/config.json" << refused("private folder");
    // The text alone does not show that "conf*" can match config.json. checkExpandedPath() refuses
    // that match later, in its "docker-config" row.
    QTest::newRow("docker-glob") << "~/.docker/conf*" << allowed; // its matches are checked one by one
    QTest::newRow("docker-buildx-cache") << "~/.docker/buildx/cache" << allowed;
    QTest::newRow("git-credentials") << "~/.git-credentials" << refused("private folder");
    QTest::newRow("git-credentials-xdg") << "~/.config/git/credentials" << refused("private folder");
    QTest::newRow("gh-hosts") << "~/.config/gh/hosts.yml" << refused("private folder");
    QTest::newRow("npmrc") << "~/.npmrc" << refused("private folder");
    QTest::newRow("npm-cache") << "~/.npm/_cacache" << allowed;
    QTest::newRow("cargo-credentials") << "~/.cargo/credentials.toml" << refused("private folder");
    QTest::newRow("cargo-registry") << "~/.cargo/registry/cache" << allowed;
    QTest::newRow("pypirc") << "~/.pypirc" << refused("private folder");
    QTest::newRow("netrc") << "~/.netrc" << refused("private folder");
    QTest::newRow("gcloud") << "~/.config/gcloud" << refused("private folder");
    QTest::newRow("gcloud-child") << "~/.config/gcloud/logs" << refused("private folder");
    QTest::newRow("azure") << "~/.azure" << refused("private folder");
    QTest::newRow("azure-child") << "~/.azure/msal_token_cache.json" << refused("private folder");
    QTest::newRow("password-store") << "~/.password-store" << refused("private folder");
    QTest::newRow("terraform-credentials")
        << "~/.terraform.d/credentials.tfrc.json" << refused("private folder");
    QTest::newRow("terraform-plugins") << "~/.terraform.d/plugin-cache" << allowed;
    // A folder holding a private file goes with the file.
    for (const char* holder :
         {"~/.docker", "~/.config/gh", "~/.config/git", "~/.cargo", "~/.terraform.d", "~/.kube", "~/.m2",
          "~/.gradle", "~/.gem", "~/.composer", "~/.config/composer"})
        QTest::newRow(qPrintable(QString("holds-private:") + holder)) << holder << refused("private folder");
    // The prefix in each row name keeps it apart from rows written out by hand: ~/.kube/config
    // appears above as "kube-config" and here as "private:~/.kube/config".
    for (const char* secret :
         {"~/.gem/credentials", "~/.m2/settings.xml", "~/.m2/settings-security.xml",
          "~/.gradle/gradle.properties", "~/.composer/auth.json", "~/.config/composer/auth.json",
          "~/.cargo/credentials", "~/.dockercfg", "~/.vault-token", "~/.config/hub",
          "~/.config/rclone/rclone.conf", "~/.kube/config", "~/.aws/credentials"})
        QTest::newRow(qPrintable(QString("private:") + secret)) << secret << refused("private folder");
    // Caches beside those files, as the shipped catalogue names them.
    for (const char* neighbour :
         {"~/.gem/specs", "~/.m2/repository", "~/.m2/wrapper", "~/.gradle/caches", "~/.gradle/wrapper/dists",
          "~/.composer/cache", "~/.cargo/registry/index", "~/.cargo/git/checkouts",
          "~/.docker/desktop/vms/0/data", "~/.config/gh-copilot", "~/.config/github-desktop/Cache"})
        QTest::newRow(qPrintable(QString("neighbour:") + neighbour)) << neighbour << allowed;
    // Sign-ins of agents, model hubs, registries, clouds and databases, and the folders holding them.
    for (const char* secret : {"~/.claude/.credentials.json",
                               "~/.codex/auth.json",
                               "~/.cache/huggingface/token",
                               "~/.huggingface/token",
                               "~/.config/containers/auth.json",
                               "~/.oci",
                               "~/.oci/config",
                               "~/.config/op",
                               "~/.config/op/config",
                               "~/.config/doctl",
                               "~/.config/doctl/config.yaml",
                               "~/.s3cfg",
                               "~/.pgpass",
                               "~/.vagrant.d/insecure_private_key",
                               "~/.claude",
                               "~/.codex",
                               "~/.cache/huggingface",
                               "~/.huggingface",
                               "~/.config/containers",
                               "~/.vagrant.d"})
        QTest::newRow(qPrintable(QString("sign-in:") + secret)) << secret << refused("private folder");
    // The last two differ from the private files ~/.s3cfg and ~/.pgpass only by a suffix, so they
    // fail if names are ever compared by prefix.
    for (const char* neighbour :
         {"~/.claude/projects", "~/.codex/sessions", "~/.cache/huggingface/hub", "~/.huggingface/hub",
          "~/.vagrant.d/boxes", "~/.config/containers/cache", "~/.s3cfg-old", "~/.pgpass.bak"})
        QTest::newRow(qPrintable(QString("sign-in-neighbour:") + neighbour)) << neighbour << allowed;
    // The kernel ends a path at a NUL; a line end or an escape makes a line read otherwise.
    QTest::newRow("nul") << QString("~/.ssh") + QChar(0) + "x" << refused("control character");
    // The NUL is added as a QChar because a C string literal would be read only up to it, and the
    // row would then test plain "~/".
    QTest::newRow("nul-after-home") << QString("~/") + QChar(0) << refused("control character");
    QTest::newRow("line-feed") << "~/.cache/a\nb" << refused("control character");
    QTest::newRow("tab") << "~/.cache/a\tb" << refused("control character");
    QTest::newRow("delete") << "~/.cache/a\x7f" << refused("control character");
    // Control characters above ASCII count as well. It is added as a QChar since a lone byte 0x9b
    // is not valid UTF-8 and would not decode to this character.
    QTest::newRow("c1-control") << QString("~/.cache/a") + QChar(0x9b) << refused("control character");
    QTest::newRow("system-simulators") << "/Library/Developer/CoreSimulator" << allowed;
    QTest::newRow("private-var-tmp") << "/private/var/tmp/x" << allowed;
    // Only what lies below an allowed system folder may be named, not the folder itself:
    // /Library/Developer/CoreSimulator passes two rows up.
    QTest::newRow("system-root-itself")
        << "/Library/Developer" << refused("outside the home folder and allowed system folders");
    QTest::newRow("tmp") << "/tmp/x" << refused("outside the home folder and allowed system folders");
    QTest::newRow("relative") << "Library/Caches" << refused("must start with ~/ or /");
    // A tilde counts as home only when it stands alone or a slash follows. The shell would read
    // "~user" as the home of another account.
    QTest::newRow("other-user") << "~user/x" << refused("must start with ~/ or /");
    QTest::newRow("empty") << "" << refused("must start with ~/ or /");
}

// QFETCH looks a column up by the variable's name and type, so both must match the addColumn calls
// in the data slot.
void TestRulesPolicy::checkPath() {
    QFETCH(QString, path);
    QFETCH(Reason, reason);
    QCOMPARE(RulesPolicy::checkPath(path), reason);
}

// Rows for cutting a shell line into its single commands. The splitter accepts a small part of
// shell syntax and rejects the whole line at the first thing outside it, rather than returning the
// part it understood.
void TestRulesPolicy::segments_data() {
    QTest::addColumn<QString>("line");
    QTest::addColumn<std::optional<QStringList>>("expected");
    // No list at all, which is different from an empty list. segments() gives no reason for a
    // refusal; checkCommand() puts the words "unsupported shell syntax in:" before the line.
    const std::optional<QStringList> refusedLine;
    // Both ";" and "&&" separate commands, and the blanks around each command are dropped. The
    // result does not say which separator was used.
    QTest::newRow("two-commands") << "brew cleanup; brew autoremove"
                                  << split(QStringList{"brew cleanup", "brew autoremove"});
    QTest::newRow("and") << "a && b" << split(QStringList{"a", "b"});
    // What follows "||" runs when the command before failed.
    QTest::newRow("or") << "a && b || c" << refusedLine;
    // Inside single quotes a separator is plain text, so the line stays one segment and keeps its
    // quotes.
    QTest::newRow("or-quoted") << "echo 'a || b'" << split(QStringList{"echo 'a || b'"});
    // Nothing but a blank follows the separator. An empty segment refuses the whole line, at its
    // end as well as at its start.
    QTest::newRow("trailing-separator") << "a; " << refusedLine;
    QTest::newRow("leading-separator") << ";a" << refusedLine;
    QTest::newRow("empty") << "" << refusedLine;
    QTest::newRow("blanks") << " \t " << refusedLine;
    QTest::newRow("pipe") << "a | b" << refusedLine;
    // The one redirection accepted. It stays in the segment, and a space must come before it, as
    // the next row shows.
    QTest::newRow("to-stderr") << "echo 'x' >&2" << split(QStringList{"echo 'x' >&2"});
    QTest::newRow("to-stderr-without-space") << "echo 'x'>&2" << refusedLine;
    QTest::newRow("redirect-to-file") << "echo 'x' > f" << refusedLine;
    QTest::newRow("quoted-separator") << "echo 'a;b'" << split(QStringList{"echo 'a;b'"});
    QTest::newRow("unclosed-quote") << "echo 'a" << refusedLine;
    // Double quotes do not stop the shell from expanding, so "$(" is refused inside them, while
    // "$HOME" is accepted in the next row.
    QTest::newRow("command-substitution") << "rm -rf \"$(x)\"" << refusedLine;
    QTest::newRow("home-in-double-quotes")
        << "rm -rf \"$HOME/x\"" << split(QStringList{"rm -rf \"$HOME/x\""});
    QTest::newRow("backquote-in-double-quotes") << "echo \"`x`\"" << refusedLine;
    // After C++ escaping the line holds one backslash, as in "a\b". Within double quotes a
    // backslash can change what the next character means, so it is refused there.
    QTest::newRow("backslash-in-double-quotes") << "echo \"a\\b\"" << refusedLine;
    // Even $HOME needs double quotes. Unquoted, its value would be split at blanks and expanded as
    // a glob by the shell.
    QTest::newRow("unquoted-dollar") << "echo $HOME" << refusedLine;
    QTest::newRow("unquoted-tilde") << "rm -rf ~/x" << refusedLine;
    QTest::newRow("line-feed") << "a\nb" << refusedLine;
    QTest::newRow("background") << "a & b" << refusedLine;
    // Trimming takes Unicode blanks as well as ASCII ones: a no-break space in front and a tab
    // behind leave just "a".
    QTest::newRow("non-breaking-space-trimmed") << QString::fromUtf8("\u00a0a\t") << split(QStringList{"a"});
}

void TestRulesPolicy::segments() {
    QFETCH(QString, line);
    QFETCH(std::optional<QStringList>, expected);
    QCOMPARE(RulesPolicy::segments(line), expected);
}

// A QString column cannot hold "absent", so "-" stands for a tool or fallback that is not set. An
// empty string is something else: a command that is there but has no text, as in "empty-run".
void TestRulesPolicy::checkCommand_data() {
    QTest::addColumn<QString>("tool"); // "-" for none
    QTest::addColumn<QString>("run");
    QTest::addColumn<QString>("fallback"); // "-" for none
    QTest::addColumn<Reason>("reason");
    QTest::newRow("docker-prune") << "docker"
                                  << "docker system prune -a -f"
                                  << "-" << allowed;
    // The tool is judged apart from the line. Without a tool, an rm line of this shape can pass,
    // as "rm-maven-repository" shows.
    QTest::newRow("tool-not-allowed") << "rm"
                                      << "rm -rf \"$HOME/x\""
                                      << "-" << refused("tool rm not allowed");
    QTest::newRow("unquoted-home") << "-"
                                   << "rm -rf ~/x"
                                   << "-" << refused("unsupported shell syntax in: rm -rf ~/x");
    QTest::newRow("unknown-prune-flag")
        << "docker"
        << "docker system prune --filter"
        << "-" << refused("not in the command allowlist: docker system prune --filter");
    // The quoted word has nothing after the slash, so the line fits no command template. It is
    // stopped there and never reaches the path rules, hence the allowlist wording.
    QTest::newRow("rm-home-itself") << "-"
                                    << "rm -rf \"$HOME/\""
                                    << "-" << refused("not in the command allowlist: rm -rf \"$HOME/\"");
    // The shape of the command is fine here, so the path rules decide. Their reason is prefixed
    // with the word as written in the line, $HOME and not "~".
    QTest::newRow("rm-documents") << "-"
                                  << "rm -rf \"$HOME/Documents\""
                                  << "-" << refused("$HOME/Documents: protected folder");
    // Each quoted path of an rm is checked. The first one passes, so stopping after it would let
    // the private folder through.
    QTest::newRow("rm-second-word-private") << "-"
                                            << "rm -rf \"$HOME/a\" \"$HOME/.ssh\""
                                            << "-" << refused("$HOME/.ssh: private folder");
    QTest::newRow("move-to-trash") << "-"
                                   << "mv \"$HOME/Library/Caches/x\" \"$HOME/.Trash/\""
                                   << "-" << allowed;
    // The ".." is reported before the path rules get a say, and the message quotes the whole line
    // instead of the word.
    QTest::newRow("dotdot-in-path") << "-"
                                    << "rm -rf \"$HOME/a/../Documents\""
                                    << "-" << refused("'..' in: rm -rf \"$HOME/a/../Documents\"");
    // The same two dots are harmless in a message, since echo touches no path.
    QTest::newRow("dotdot-in-echo") << "-"
                                    << "echo 'see ../notes'"
                                    << "-" << allowed;
    // The run line is acceptable, so the reason can only come from the fallback, which is held to
    // the same rules.
    QTest::newRow("fallback-checked")
        << "npm"
        << "npm cache clean --force"
        << "rm -rf \"$HOME/Library\"" << refused("$HOME/Library: protected folder");
    QTest::newRow("fallback-syntax") << "npm"
                                     << "npm cache clean --force"
                                     << "rm -rf x | y"
                                     << refused("unsupported shell syntax in: rm -rf x | y");
    QTest::newRow("ollama-empty-run") << "ollama"
                                      << ""
                                      << "rm -rf \"$HOME\"" << allowed;
    QTest::newRow("empty-run") << "npm"
                               << ""
                               << "-" << refused("empty command");
    // Without a tool, a line that only prints and then fails is an instruction for the user. Its
    // "exit 1" keeps it from counting as done.
    QTest::newRow("manual-step") << "-"
                                 << "echo 'Quit the app first' >&2 && exit 1"
                                 << "-" << allowed;
    QTest::newRow("rm-folder-holding-credentials") << "-"
                                                   << "rm -rf \"$HOME/.cache/x\" \"$HOME/.config/gh\""
                                                   << "-" << refused("$HOME/.config/gh: private folder");
    QTest::newRow("rm-maven-settings") << "-"
                                       << "rm -rf \"$HOME/.m2/settings.xml\""
                                       << "-" << refused("$HOME/.m2/settings.xml: private folder");
    QTest::newRow("rm-maven-repository") << "-"
                                         << "rm -rf \"$HOME/.m2/repository\""
                                         << "-" << allowed;
    // A failure followed by "exit 0" would count as done.
    QTest::newRow("exit-0-after-rm")
        << "-"
        << "rm -rf \"$HOME/.cache/x\"; exit 0"
        << "-" << refused("'exit 0' after another command in: rm -rf \"$HOME/.cache/x\"; exit 0");
    QTest::newRow("exit-0-after-or")
        << "-"
        << "rm -rf \"$HOME/.cache/x\" || exit 0"
        << "-" << refused("unsupported shell syntax in: rm -rf \"$HOME/.cache/x\" || exit 0");
    // A removal that failed would read as done.
    QTest::newRow("or-echo") << "-"
                             << "rm -rf \"$HOME/.cache/x\" || echo 'gone'"
                             << "-"
                             << refused(
                                    "unsupported shell syntax in: rm -rf \"$HOME/.cache/x\" || echo 'gone'");
    QTest::newRow("or-rm")
        << "-"
        << "rm -rf \"$HOME/.cache/x\" || rm -rf \"$HOME/.cache/y\""
        << "-"
        << refused("unsupported shell syntax in: rm -rf \"$HOME/.cache/x\" || rm -rf \"$HOME/.cache/y\"");
    // One "||" refuses the whole line, even when an accepted "&&" comes before it.
    QTest::newRow("and-or-echo")
        << "-"
        << "rm -rf \"$HOME/.cache/x\" && echo 'a' || echo 'b'"
        << "-" << refused("unsupported shell syntax in: rm -rf \"$HOME/.cache/x\" && echo 'a' || echo 'b'");
    QTest::newRow("or-in-fallback")
        << "uv"
        << "uv cache clean"
        << "rm -rf \"$HOME/.cache/uv\" || echo 'x'"
        << refused("unsupported shell syntax in: rm -rf \"$HOME/.cache/uv\" || echo 'x'");
    // The kernel would end the quoted word at the NUL: ~/.ssh, or home itself.
    QTest::newRow("nul-in-path") << "-" << QString("rm -rf \"$HOME/.ssh") + QChar(0) + "x\""
                                 << "-" << refused("control character in: rm -rf \"$HOME/.ssh\\u0000x\"");
    // The message spells the control character as a backslash, "u" and four hex digits, so the
    // text that is shown no longer holds the character itself.
    QTest::newRow("nul-after-home") << "-" << QString("rm -rf \"$HOME/") + QChar(0) + "\""
                                    << "-" << refused("control character in: rm -rf \"$HOME/\\u0000\"");
    QTest::newRow("nul-in-fallback") << "npm"
                                     << "npm cache clean --force"
                                     << QString("rm -rf \"$HOME/.npm") + QChar(0) + "\""
                                     << refused("control character in: rm -rf \"$HOME/.npm\\u0000\"");
    QTest::newRow("nul-in-echo") << "-" << QString("echo 'a") + QChar(0) + "'"
                                 << "-" << refused("control character in: echo 'a\\u0000'");
    QTest::newRow("escape-in-path") << "-" << QString("rm -rf \"$HOME/.cache/") + QChar(0x1b) + "[2J\""
                                    << "-"
                                    << refused("control character in: rm -rf \"$HOME/.cache/\\u001b[2J\"");
    // A tab is refused inside a command although segments() trims one at the ends of a line. The
    // control character check comes first, so the message is not about syntax or the allowlist.
    QTest::newRow("tab-between-words")
        << "-"
        << "rm -rf\t\"$HOME/.cache/x\""
        << "-" << refused("control character in: rm -rf\\u0009\"$HOME/.cache/x\"");
    // The tool name goes through the same check, ahead of the list of allowed tools: the reason
    // names the control character and quotes the tool, not the run line.
    QTest::newRow("nul-in-tool") << QString("npm") + QChar(0) << "npm cache clean --force"
                                 << "-" << refused("control character in: npm\\u0000");
    // Shown in the window as a step to take by hand, so it may run nothing.
    QTest::newRow("manual-step-with-rm") << "-"
                                         << "echo 'Quit the app first' >&2; rm -rf \"$HOME/.cache/x\""
                                         << "-"
                                         << refused("a manual step may only print a message: echo 'Quit the "
                                                    "app first' >&2; rm -rf \"$HOME/.cache/x\"");
    QTest::newRow("manual-step-with-chmod")
        << "-"
        << "echo 'x' && chmod -R u+w \"$HOME/.cache/x\""
        << "-"
        << refused("a manual step may only print a message: echo 'x' && chmod -R u+w \"$HOME/.cache/x\"");
    // Several messages in a row and a closing "exit 1" still only print, so the manual step
    // stands.
    QTest::newRow("manual-step-of-messages") << "-"
                                             << "echo 'Quit the app' >&2; echo 'then clean it'; exit 1"
                                             << "-" << allowed;
    // With a tool set the line is run and not shown as a manual step, so a message may come before
    // the removal.
    QTest::newRow("message-then-rm-with-tool") << "npm"
                                               << "echo 'cleaning'; rm -rf \"$HOME/.npm/_cacache\""
                                               << "-" << allowed;
    // Both segments would be harmless alone. The position of "exit 0" after another command is
    // what gets the line refused.
    QTest::newRow("exit-0-after-echo")
        << "-"
        << "echo 'done' && exit 0"
        << "-" << refused("'exit 0' after another command in: echo 'done' && exit 0");
    QTest::newRow("exit-0-in-fallback")
        << "uv"
        << "uv cache clean"
        << "rm -rf \"$HOME/.cache/uv\"; exit 0"
        << refused("'exit 0' after another command in: rm -rf \"$HOME/.cache/uv\"; exit 0");
    QTest::newRow("manual-step-then-exit-1") << "-"
                                             << "echo 'Open Git history to pick repositories' >&2; exit 1"
                                             << "-" << allowed;
    // Ending in failure cannot hide a removal that went wrong, so "exit 1" is accepted where "exit
    // 0" is not.
    QTest::newRow("exit-1-after-rm") << "-"
                                     << "rm -rf \"$HOME/.cache/x\"; exit 1"
                                     << "-" << allowed;
    // The line is split at "&&" and both halves must pass, each with its own template and path.
    QTest::newRow("chain-with-chmod")
        << "go"
        << "go clean -modcache"
        << "chmod -R u+w \"$HOME/go/pkg/mod\" && rm -rf \"$HOME/go/pkg/mod\"" << allowed;
    QTest::newRow("simulator-by-id") << "xcrun"
                                     << "xcrun simctl delete 0123ABCD-0123-0123-0123-0123456789AB"
                                     << "-" << allowed;
    // Templates match with case, so "Brew" is not "brew".
    QTest::newRow("case-sensitive") << "-"
                                    << "Brew cleanup"
                                    << "-" << refused("not in the command allowlist: Brew cleanup");
    // A variable inside the quotes could name any folder at all.
    QTest::newRow("variable-in-quoted-path")
        << "-"
        << "rm -rf \"$HOME/$OLDPWD\""
        << "-" << refused("not in the command allowlist: rm -rf \"$HOME/$OLDPWD\"");
    // The braced form of a variable is refused as well, and chmod paths are held to this as
    // strictly as rm paths.
    QTest::newRow("variable-in-chmod-path")
        << "go"
        << "go clean -modcache"
        << "chmod -R u+w \"$HOME/${PWD}\""
        << refused("not in the command allowlist: chmod -R u+w \"$HOME/${PWD}\"");
    QTest::newRow("trash-word-in-rm") << "-"
                                      << "rm -rf \"$HOME/.Trash/\""
                                      << "-" << allowed;
}

// Builds the command from the row and expects a single reason for the whole of it, whether the
// tool, the run line or the fallback is at fault.
void TestRulesPolicy::checkCommand() {
    QFETCH(QString, tool);
    QFETCH(QString, run);
    QFETCH(QString, fallback);
    QFETCH(Reason, reason);
    ToolCommand command;
    // For "-" the field is left as constructed, so the policy sees a command without a tool
    // instead of one whose tool is named "-".
    if (tool != QLatin1String("-")) command.tool = tool;
    command.run = run;
    if (fallback != QLatin1String("-")) command.fallback = fallback;
    QCOMPARE(RulesPolicy::checkCommand(command), reason);
}

// Rows for absolute paths, as they look once a glob has been expanded. A pattern is accepted by
// its text, so this second look at each match is what keeps a private file out of the result.
void TestRulesPolicy::checkExpandedPath_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<Reason>("reason");
    // Hides the member of the same name on purpose of this table: the folder need not exist. It
    // must equal the home that checkExpandedPath() passes below, or the paths would count as lying
    // outside it.
    const QString home = "/home/someone";
    // Names a glob such as ~/.kube/conf* or ~/.kube/* can match.
    QTest::newRow("kube-config") << home + "/.kube/config" << refused("private folder");
    QTest::newRow("kube-cache") << home + "/.kube/cache" << allowed;
    QTest::newRow("inside-private") << home + "/.ssh/id_ed25519" << refused("private folder");
    QTest::newRow("keyring-file") << home + "/.local/share/keyrings/login.keyring"
                                  << refused("private folder");
    // Names a glob such as ~/.docker/conf* or ~/.config/gh/h* can match.
    QTest::newRow("docker-config") << home + "/.docker/config.json" << refused("private folder");
    QTest::newRow("docker-contexts") << home + "/.docker/contexts" << allowed;
    QTest::newRow("gh-hosts") << home + "/.config/gh/hosts.yml" << refused("private folder");
    QTest::newRow("npmrc") << home + "/.npmrc" << refused("private folder");
    QTest::newRow("gcloud-file") << home + "/.config/gcloud/credentials.db" << refused("private folder");
    QTest::newRow("protected") << home + "/Downloads" << refused("protected folder");
    // The suffix makes it another file name, and only the exact name is private.
    QTest::newRow("private-name-prefix") << home + "/.kube/config.bak" << allowed;
    // Names a glob such as ~/.do* can match: the folder holding a private file.
    QTest::newRow("docker-folder") << home + "/.docker" << refused("private folder");
    QTest::newRow("maven-folder") << home + "/.m2" << refused("private folder");
    QTest::newRow("maven-repository") << home + "/.m2/repository" << allowed;
    // Names a glob such as ~/.claude/?* or ~/.cache/huggingface/?* can match beside a large neighbour.
    for (const char* secret : {"/.claude/.credentials.json", "/.codex/auth.json", "/.cache/huggingface/token",
                               "/.huggingface/token", "/.config/containers/auth.json", "/.oci", "/.config/op",
                               "/.config/doctl", "/.s3cfg", "/.pgpass", "/.vagrant.d/insecure_private_key"})
        QTest::newRow(qPrintable(QString("sign-in:") + secret)) << home + secret << refused("private folder");
    QTest::newRow("claude-projects") << home + "/.claude/projects" << allowed;
    QTest::newRow("hub-beside-token") << home + "/.cache/huggingface/hub" << allowed;
    // "/home/someone2" begins with the text "/home/someone". The home folder must be matched up to
    // a slash, or a neighbour's files would be judged by this home's rules.
    QTest::newRow("home-sibling") << "/home/someone2/.ssh" << allowed;
    QTest::newRow("system-root") << "/Library/Developer/Xcode" << allowed;
}

// The second argument is the home folder that the private and protected names are measured from.
void TestRulesPolicy::checkExpandedPath() {
    QFETCH(QString, path);
    QFETCH(Reason, reason);
    QCOMPARE(RulesPolicy::checkExpandedPath(path, "/home/someone"), reason);
}

// A home with a link to itself, one to its private folder, one to the root and
// one to nowhere below ~/.cache; and a link to the home from beside it.
void TestRulesPolicy::makeHome() {
    // Both on-disk data slots call this. A second pass would fail, because symlink() does not
    // replace a link that already exists.
    if (!home.isEmpty()) return;
    QVERIFY(fixture.isValid());
    home = fixture.path() + "/home";
    // The empty entry makes the home folder itself; the others are the real folders that the links
    // below point to.
    for (const char* folder : {"", "/.ssh", "/.cache", "/.cache/real", "/Documents"})
        QVERIFY(QDir().mkpath(home + folder));
    // symlink() stores the target text as given and does not check that it exists. A relative
    // target is resolved from the folder holding the link, so ".." in ~/.cache leads to the home
    // folder.
    const auto link = [](const QString& target, const QString& at) {
        QVERIFY(::symlink(QFile::encodeName(target).constData(), QFile::encodeName(at).constData()) == 0);
    };
    link(home, home + "/.cache/hl");
    link("..", home + "/.cache/up");
    link(home + "/.ssh", home + "/.cache/to-ssh");
    link("../Documents", home + "/.cache/docs");
    link("/", home + "/.cache/root");
    // Nothing creates this target, so the link stays dangling.
    link(home + "/nowhere", home + "/.cache/dangling");
    link(home + "/.cache/real", home + "/.cache/to-real");
    link(home, fixture.path() + "/home-link");
}

// Rows for a path looked up on the disk. A link on the way to the last component is refused
// wherever it leads; a link that is the last component is judged by what it leads to.
void TestRulesPolicy::checkOnDisk_data() {
    // The rows hold real paths, so the tree has to exist before the first one is written.
    makeHome();
    QTest::addColumn<QString>("path");
    QTest::addColumn<Reason>("reason");
    const QString h = home;
    // Builds the reason for a link met on the way. It names the link, not its target, and writes
    // it from the home folder: "/.cache/hl" becomes "goes through the link ~/.cache/hl".
    const auto through = [](const char* link) {
        return refused(qPrintable(QString("goes through the link ~") + link));
    };
    QTest::newRow("plain folder") << h + "/.cache/real" << allowed;
    // Nothing exists at this place, so there is no link to follow and no objection.
    QTest::newRow("missing") << h + "/.cache/none/deeper" << allowed;
    // Does not start with a slash, so there is nothing to look up on the disk.
    QTest::newRow("no path") << "docker:container:abc" << allowed;
    QTest::newRow("outside home") << "/usr/share" << allowed;
    QTest::newRow("link to home on the way") << h + "/.cache/hl/.ssh" << through("/.cache/hl");
    QTest::newRow("relative link on the way") << h + "/.cache/up/.ssh/id" << through("/.cache/up");
    // The target is an ordinary folder, and still the path is refused. Passing through a link is
    // enough.
    QTest::newRow("link on the way to a plain folder")
        << h + "/.cache/to-real/x" << through("/.cache/to-real");
    QTest::newRow("link to the root on the way") << h + "/.cache/root/etc" << through("/.cache/root");
    // The link's own name, to-ssh, is unremarkable. The reason comes from applying the private
    // rule to its target and is prefixed with where it leads.
    QTest::newRow("link to a private folder")
        << h + "/.cache/to-ssh" << refused("leads to ~/.ssh: private folder");
    QTest::newRow("link to a protected folder")
        << h + "/.cache/docs" << refused("leads to ~/Documents: protected folder");
    QTest::newRow("link to home") << h + "/.cache/hl" << refused("leads to ~: protected folder");
    // The root lies outside the home folder, so the message writes it as "/" and not from "~".
    QTest::newRow("link to the root") << h + "/.cache/root" << refused("leads to /: protected folder");
    QTest::newRow("link to a plain folder") << h + "/.cache/to-real" << allowed; // removed as the link
    QTest::newRow("link to nowhere") << h + "/.cache/dangling" << allowed;
    QTest::newRow("private itself") << h + "/.ssh" << refused("private folder");
    QTest::newRow("home itself") << h << refused("protected folder");
    // Here the home folder is itself given through a link. The path matches that home by its text,
    // but it is judged by the real folder and reported from "~".
    QTest::newRow("home through a link beside it")
        << fixture.path() + "/home-link/.ssh" << refused("leads to ~/.ssh: private folder");
    QTest::newRow("nul") << h + "/.ssh" + QChar(0) + "x" << refused("holds a NUL character");
}

void TestRulesPolicy::checkOnDisk() {
    QFETCH(QString, path);
    QFETCH(Reason, reason);
    // For the row that starts at home-link, the home passed in must be that link too. With the
    // real home, the path would not begin with the home folder's text.
    const QString h = path.startsWith(fixture.path() + "/home-link") ? fixture.path() + "/home-link" : home;
    QCOMPARE(RulesPolicy::checkOnDisk(path, h), reason);
}

void TestRulesPolicy::checkLineOnDisk_data() {
    // Needed although checkOnDisk_data() calls it too, since Qt Test can run a single test by
    // name. After the first call it returns at once.
    makeHome();
    QTest::addColumn<QString>("line");
    QTest::addColumn<Reason>("reason");
    // The shared end of several reasons below. Each is prefixed with the offending word as it
    // stands in the line.
    const QString through = "goes through the link ~/.cache/hl";
    QTest::newRow("rm") << "rm -rf \"$HOME/.cache/real\"" << allowed;
    QTest::newRow("rm through a link")
        << "rm -rf \"$HOME/.cache/hl/.ssh\"" << refused(qPrintable("$HOME/.cache/hl/.ssh: " + through));
    QTest::newRow("second word through a link") << "rm -rf \"$HOME/.cache/real\" \"$HOME/.cache/hl/.ssh\""
                                                << refused(qPrintable("$HOME/.cache/hl/.ssh: " + through));
    // Both commands name the same bad path, yet a single reason comes back.
    QTest::newRow("chmod then rm through a link")
        << "chmod -R u+w \"$HOME/.cache/hl/.ssh\" && rm -rf \"$HOME/.cache/hl/.ssh\""
        << refused(qPrintable("$HOME/.cache/hl/.ssh: " + through));
    QTest::newRow("move through a link") << "mv \"$HOME/.cache/hl/.ssh\" \"$HOME/.Trash/\""
                                         << refused(qPrintable("$HOME/.cache/hl/.ssh: " + through));
    // The line check looks at double-quoted words whatever the command is, so a git line gets the
    // path reason and no complaint about the allowlist.
    QTest::newRow("home itself") << "git -C \"$HOME\" status" << refused("$HOME: protected folder");
    // A quoted word may also be an absolute path. The reason repeats it as written, while the
    // target is still given from "~".
    QTest::newRow("absolute word") << "rm -rf \"" + home + "/.cache/to-ssh\""
                                   << refused(qPrintable(home +
                                                         "/.cache/to-ssh: leads to ~/.ssh: private folder"));
    // Single quotes and escaped quotes do not shift what counts as quoted.
    QTest::newRow("single quoted") << "echo '\"$HOME/.cache/to-ssh\"'" << allowed;
    // To the shell, \" inside double quotes is a quote character and does not end the word. The
    // line therefore holds one long path that names nothing on the disk. Taking the escaped quotes
    // as real ones would cut out to-ssh as a word of its own and refuse the line.
    QTest::newRow("escaped quote") << "rm -rf \"$HOME/.cache/a\\\" \\\"$HOME/.cache/to-ssh\"" << allowed;
    // The reverse case: outside quotes, \" opens nothing. Counting it as an opening quote would
    // put the blank inside the quotes and the path outside, and the link would go unseen.
    QTest::newRow("escaped quote outside") << "echo \\\" \"$HOME/.cache/to-ssh\""
                                           << refused("$HOME/.cache/to-ssh: leads to ~/.ssh: private folder");
    // The value of a variable other than HOME is not in the line, so there is no path to look up
    // here.
    QTest::newRow("variable") << "rm -rf \"$b\"" << allowed;
}

void TestRulesPolicy::checkLineOnDisk() {
    QFETCH(QString, line);
    QFETCH(Reason, reason);
    QCOMPARE(RulesPolicy::checkLineOnDisk(line, home), reason);
}

void TestRulesPolicy::tables() {
    // The counts are fixed so that an entry cannot be added to or dropped from a table unnoticed.
    // A deliberate change to a table means changing its number here.
    QCOMPARE(RulesPolicy::protectedHomePaths().size(), 29);
    QCOMPARE(RulesPolicy::allowedTools().size(), 15);
    QCOMPARE(RulesPolicy::commandTemplates().size(), 19);
    // Must equal the number of templates above, one compiled pattern for each.
    QCOMPARE(RulesPolicy::compiled().size(), 19);
    // An invalid QRegularExpression does not throw; it just matches nothing. A typing mistake in a
    // template would then refuse good commands without a word, so each pattern is tested and the
    // broken one is printed.
    for (const QRegularExpression& pattern : RulesPolicy::compiled())
        QVERIFY2(pattern.isValid(), qPrintable(pattern.pattern()));
}

// Supplies main() with a QCoreApplication, so the tests run without a display. The .moc include
// after it is needed because the Q_OBJECT class is declared in a .cpp file.
QTEST_GUILESS_MAIN(TestRulesPolicy)
#include "tst_rulespolicy.moc"
