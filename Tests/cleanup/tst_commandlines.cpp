/*
 * Checks the shell text that cleanup items turn into, first as plain strings and then by what it
 * does to real folders. Rows of items go through AppModel::commandLines and are compared line by
 * line; other tests wrap items in a full script, which zsh runs, or hand the same lines to
 * Cleaner::run. Tests that touch the home folder empty it first, so they skip unless it is a
 * throw-away one. The clock is pinned around each row, because the script's header and the
 * copied-at time both carry the current time. The last tests follow the finished script to the
 * clipboard and to a saved file.
 */
#include "CleanupFixture.h"

#include "app/Cleaner.h"
#include "model/Bytes.h"
#include "platform/Clock.h"
#include "platform/MountTable.h"
#include "scanner/ArtifactItems.h"

#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <unistd.h>

using namespace CleanupFixture;

namespace {

// A fixed moment, so that expected texts can hold the time. The script's header shows it in local
// time, so the expected header converts it the same way and holds in any time zone.
const QDateTime pinned = QDateTime::fromSecsSinceEpoch(1'800'000'000, Qt::UTC);
// Ends in a space, as the guard does, so that expected lines are built by plain joining: guard,
// then an optional "sudo ", then this, then the quoted path.
const QString rmRf = QStringLiteral("rm -rf --one-file-system --preserve-root=all ");
// Every removal runs behind the guard that reads the mount table and looks for
// links on the way first.
const QString guard = QStringLiteral("unless_linked unless_mounted ");

// Rows build their paths from this value, while the expected lines spell the same prefix as $HOME.
// A path of home() + "/a" is therefore expected as "$HOME/a" in double quotes.
QString home() {
    return PathUtil::home();
}

// An item without a tool command, so its lines come from its entries and the two flags. The id is
// the same for each such item; a test that puts several items in one script has to give them ids
// of their own.
CleanupItem flagged(QList<CleanupEntry> entries, bool trash, bool contents) {
    CleanupItem i = item(QStringLiteral("i"), std::move(entries));
    i.moveToTrash = trash;
    i.contentsOnly = contents;
    return i;
}

// Gives the entry a command of its own, which takes the place of the line otherwise built from its
// path. An empty string counts as a command too, as the row "own command wins over the flags"
// shows.
CleanupEntry withCommand(const QString& path, const QString& command) {
    CleanupEntry e = entry(path);
    e.command = command;
    return e;
}

// An entry with a reason not to be touched. It is expected to vanish from removal lines and from
// the places handed to a tool, while the other entries of its item stay.
CleanupEntry blocked(const QString& path) {
    CleanupEntry e = entry(path);
    e.blocked = QStringLiteral("in use");
    return e;
}

// Builds the three shapes of a tool command: a tool with its run, the same with a fallback for
// when the tool does not do the work, and, with nullopt as the tool, a run that stands without any
// test for a program.
CleanupItem withTool(QList<CleanupEntry> entries, std::optional<QString> tool, const QString& run,
                     std::optional<QString> fallback = std::nullopt) {
    CleanupItem i = item(QStringLiteral("t"), std::move(entries));
    i.command = ToolCommand{std::move(tool), run, std::move(fallback)};
    return i;
}

} // namespace

// QtTest runs the private slots as tests, and a slot whose name ends in _data fills the table for
// the slot it is named after. The test then runs once for each row, with init before and cleanup
// after it.
class CommandLinesTest : public QObject {
    Q_OBJECT

private slots:
    // Runs before each row, so no test depends on an earlier one for the pinned time.
    void init() {
        Clock::setNow([] { return pinned; });
    }
    // QtTest calls this after a failed row as well, so the pinned time does not outlast the row
    // that needed it.
    void cleanup() { Clock::setNow({}); }

    // Each row pairs an item with the exact list of lines it must give. The order of the lines
    // counts, and an empty line is not the same as no line.
    void linesOfOneItem_data() {
        QTest::addColumn<CleanupItem>("item");
        QTest::addColumn<QStringList>("lines");
        const QString h = home();

        QTest::newRow("below home: no sudo")
            << flagged({entry(h + "/a/b")}, false, false) << QStringList{guard + rmRf + "\"$HOME/a/b\""};
        QTest::newRow("outside home: sudo")
            << flagged({entry("/opt/x")}, false, false) << QStringList{guard + "sudo " + rmRf + "\"/opt/x\""};
        // Depth 1 to 1 names the direct children, hidden ones included, and not the folder itself,
        // so the folder stays while what it holds goes.
        QTest::newRow("contents only")
            << flagged({entry(h + "/c")}, false, true)
            << QStringList{guard + "find \"$HOME/c\" -mindepth 1 -maxdepth 1 -exec " + rmRf + "{} +"};
        // sudo stands before find and not before the inner rm: find itself has to read the folder,
        // and the rm it starts inherits its rights.
        QTest::newRow("contents only outside home")
            << flagged({entry("/opt/c")}, false, true)
            << QStringList{guard + "sudo find \"/opt/c\" -mindepth 1 -maxdepth 1 -exec " + rmRf + "{} +"};
        // Each entry gets a line and a guard of its own. "/opt/x" lies outside home and still gets
        // no sudo, because root's Trash would not be the user's.
        QTest::newRow("trash: the desktop Trash, never sudo")
            << flagged({entry("/opt/x"), entry(h + "/y")}, true, false)
            << QStringList{guard + "gio trash -- \"/opt/x\"", guard + "gio trash -- \"$HOME/y\""};
        QTest::newRow("trash contents")
            << flagged({entry(h + "/d")}, true, true)
            << QStringList{guard + "find \"$HOME/d\" -mindepth 1 -maxdepth 1 -exec gio trash -- {} +"};
        // Both flags are set here and neither leaves a trace. The second entry's empty command
        // gives an empty line, not a removal of the path built in its stead.
        QTest::newRow("own command wins over the flags")
            << flagged({withCommand(h + "/a", "docker volume rm x"), withCommand(h + "/b", "")}, true, true)
            << QStringList{"docker volume rm x", ""};
        QTest::newRow("blocked entry gives no line")
            << flagged({blocked(h + "/a"), entry(h + "/b")}, false, false)
            << QStringList{guard + rmRf + "\"$HOME/b\""};
        QTest::newRow("quoting of every special character")
            << flagged({entry(h + "/q\"$`\\ 'x")}, false, false)
            << QStringList{guard + rmRf + "\"$HOME/q\\\"\\$\\`\\\\ 'x\""};
        // The C++ literal is split after \xff because the b would otherwise be read as a further
        // hex digit. In the line the double quotes close, $'\xff' gives the raw byte, and the
        // quotes open again; the shell joins the three pieces into one word.
        QTest::newRow("a byte that is not UTF-8") << flagged({entry(PathUtil::decodeName(bytes(h) + "/a\xff"
                                                                                                    "b"))},
                                                             false, false)
                                                  << QStringList{guard + rmRf + "\"$HOME/a\"$'\\xff'\"b\""};

        // A refusal takes the place of the removal. It writes to standard error and ends in false,
        // so the line counts as failed and not as work done.
        const QString refused = QStringLiteral("print -r -- 'Skipped, not a path to remove:' ");
        QTest::newRow("home itself is never removed")
            << flagged({entry(h)}, false, false) << QStringList{refused + "\"$HOME\" >&2; false"};
        QTest::newRow("nor its contents")
            << flagged({entry(h)}, false, true) << QStringList{refused + "\"$HOME\" >&2; false"};
        QTest::newRow("nor the root")
            << flagged({entry("/")}, false, false) << QStringList{refused + "\"/\" >&2; false"};
        // The parent of home is taken from home itself, so the row fits any user. The trash flag
        // is set to show that a move to the Trash is refused just as a removal is.
        QTest::newRow("nor a folder above home")
            << flagged({entry(QFileInfo(h).path())}, true, false)
            << QStringList{refused + "\"" + QFileInfo(h).path() + "\" >&2; false"};
        // The text has no leading slash. As a path it would be relative to whatever folder the
        // script happens to run in.
        QTest::newRow("nor a synthetic path") << flagged({entry("docker:container:abc")}, false, false)
                                              << QStringList{refused + "\"docker:container:abc\" >&2; false"};
        // The text begins with home and looks deeper than it, but "/a/.." leads back to home
        // itself, so a check of the prefix alone would let it through.
        QTest::newRow("nor a path with ..") << flagged({entry(h + "/a/..")}, false, false)
                                            << QStringList{refused + "\"$HOME/a/..\" >&2; false"};

        // A tool whose work is no place on disk is not asked where it cleans.
        QTest::newRow("tool without fallback or entries: four lines")
            << withTool({blocked(h + "/a")}, QStringLiteral("docker"), QStringLiteral("docker system prune -f"))
            << QStringList{"if command -v docker >/dev/null 2>&1; then", "  docker system prune -f", "else", "fi"};
        // Any other is, and runs only where it says it cleans measured places.
        QTest::newRow("asked tool without fallback or entries: refused in its stead")
            << withTool({blocked(h + "/a")}, QStringLiteral("brew"), QStringLiteral("brew cleanup"))
            << QStringList{"if command -v brew >/dev/null 2>&1 && tool_cleans_measured 30 \"brew\" '' ''; then",
                           "  brew cleanup", "else",
                           "  print -r -- 'Skipped:' \"brew did not run, and nothing else cleans this item.\" >&2; false",
                           "fi"};
        // The first line runs the guard over the item's places with ":" as its command, which does
        // nothing with them; when the guard refuses, "exit 1" ends the item before the tool can
        // start. The blocked "/b" is absent there, in the tool's list of places and in the else
        // branch. That branch holds the ordinary entry lines, moved in by two spaces.
        QTest::newRow("tool without fallback: the entry lines indented")
            << withTool({entry(h + "/a"), blocked(h + "/b"), entry("/opt/c")}, QStringLiteral("npm"),
                        QStringLiteral("npm cache clean --force"))
            << QStringList{guard + ": \"$HOME/a\" \"/opt/c\" || exit 1",
                           "if command -v npm >/dev/null 2>&1 && tool_cleans_measured 30 \"npm\" "
                           "'npm config get cache' 'below:_cacache' \"$HOME/a\" \"/opt/c\"; then",
                           "  npm cache clean --force",
                           "else",
                           "  " + guard + rmRf + "\"$HOME/a\"",
                           "  " + guard + "sudo " + rmRf + "\"/opt/c\"",
                           "fi"};
        // The fallback replaces the entry lines in the else branch, and its plain rm -rf comes out
        // with the guard and the confining options. The entry "/a" is still checked on the first
        // line and still passed as a measured place.
        QTest::newRow("tool with fallback")
            << withTool({entry(h + "/a")}, QStringLiteral("go"), QStringLiteral("go clean -modcache"),
                        QStringLiteral("rm -rf \"$HOME/go/pkg/mod\""))
            << QStringList{guard + ": \"$HOME/a\" || exit 1",
                           "if command -v go >/dev/null 2>&1 && tool_cleans_measured 30 \"go\" 'go env GOMODCACHE' "
                           "'path' \"$HOME/a\"; then",
                           "  go clean -modcache", "else",
                           "  " + guard + rmRf + "\"$HOME/go/pkg/mod\"", "fi"};
        // Without a tool there is no "if" and no else branch, and the entry is not removed. Its
        // path is still guarded first, so a refused place stops the run as well.
        QTest::newRow("command without tool: its run alone")
            << withTool({entry(h + "/a")}, std::nullopt, QStringLiteral("echo 'Open the app and clear it'"))
            << QStringList{guard + ": \"$HOME/a\" || exit 1", "echo 'Open the app and clear it'"};
        // With nothing to run, the tool is left out altogether and the entry is removed by an
        // ordinary line.
        QTest::newRow("empty run counts as no command")
            << withTool({entry(h + "/a")}, QStringLiteral("brew"), QString())
            << QStringList{guard + rmRf + "\"$HOME/a\""};
        QTest::newRow("no entries, no command: nothing") << item(QStringLiteral("e")) << QStringList{};
    }
    // Compares text alone; nothing is run, so the rows may name paths such as "/" or home.
    void linesOfOneItem() {
        QFETCH(CleanupItem, item);
        QFETCH(QStringList, lines);
        QCOMPARE(AppModel::commandLines(item), lines);
    }

    // A ready-made command — of a catalogue, shipped or downloaded, or made by the
    // scanner — removes with the same options as the lines written here.
    void readyMadeRemovalsStayOnTheirFileSystem_data() {
        // "command" is the text as a catalogue or the scanner would hold it, "line" is what must
        // come out after rewriting. Rows where both are equal show what the rewriting must leave
        // alone.
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("line");
        const QString h = home();
        const QString guarded = guard + rmRf;
        QTest::newRow("several paths") << "rm -rf \"$HOME/.cache/uv\" \"$HOME/Library/Caches/uv\""
                                       << guarded + "\"$HOME/.cache/uv\" \"$HOME/Library/Caches/uv\"";
        // The modes a removal needs change on the same file system only.
        const QString writable = QStringLiteral(" -xdev -type d -exec chmod u+w {} +");
        // Each side of && gets a guard of its own. The recursive chmod becomes a find that changes
        // folders only, which is enough, since deleting a name needs write permission on the
        // folder that holds it and not on the file.
        QTest::newRow("after &&") << "chmod -R u+w \"$HOME/go/pkg/mod\" && rm -rf \"$HOME/go/pkg/mod\""
                                  << guard + "find \"$HOME/go/pkg/mod\"" + writable + " && " + guarded +
                                         "\"$HOME/go/pkg/mod\"";
        // The semicolon within "$HOME/c;d" is part of a path, while the one after it separates two
        // commands. The spaces before the separator are kept, and "-r" keeps its place after the
        // added options without gaining an "-f".
        QTest::newRow("chmod of several paths, then ;")
            << "chmod -R u+w \"$HOME/a b\" \"$HOME/c;d\"  ; rm -r \"$HOME/a b\""
            << guard + "find \"$HOME/a b\" \"$HOME/c;d\"" + writable + "  ; " + guard +
                   "rm --one-file-system --preserve-root=all -r \"$HOME/a b\"";
        QTest::newRow("chmod alone") << "chmod -R u+w \"$HOME/x\"" << guard + "find \"$HOME/x\"" + writable;
        QTest::newRow("chmod in a subshell") << "(chmod -R u+w \"$HOME/x\")"
                                             << "(" + guard + "find \"$HOME/x\"" + writable + ")";
        // The words count only where a command may start. Here they are an argument of echo and
        // then quoted text, so nothing is rewritten.
        QTest::newRow("chmod as an argument or quoted") << "echo chmod -R u+w x; echo 'chmod -R u+w x'"
                                                        << "echo chmod -R u+w x; echo 'chmod -R u+w x'";
        // Without a path there is nothing to hand to find, which would then search the current
        // folder by itself; the text stays as it was.
        QTest::newRow("chmod without a path") << "chmod -R u+w"
                                              << "chmod -R u+w";
        QTest::newRow("after || and ;") << "true || rm -rf \"$HOME/a\"; rm -rf \"$HOME/b\""
                                        << "true || " + guarded + "\"$HOME/a\"; " + guarded + "\"$HOME/b\"";
        QTest::newRow("without -rf") << "rm -r \"$HOME/a\""
                                     << guard + "rm --one-file-system --preserve-root=all -r \"$HOME/a\"";
        // The worktrees go first, then the repository's records of them. GIT_* is unset so that an
        // inherited GIT_DIR cannot point git elsewhere, and the loop runs only if the project is
        // the top level of its own repository. A record is dropped only if its path lies below the
        // worktrees folder, spelled as given or with its parent's links resolved. The rm inside
        // the loop is guarded like the first.
        QTest::newRow("agent worktrees")
            << ArtifactItems::worktreeRemoval(h + "/app/.claude/worktrees", h + "/app")
            << guarded +
                   "\"$HOME/app/.claude/worktrees\" && (unset -m 'GIT_*'; p=\"$HOME/app\"; "
                   "w=\"$HOME/app/.claude/worktrees\"; [[ \"$(git -C \"$p\" rev-parse --show-toplevel "
                   "2>/dev/null)\" == \"${p:A}\" ]] || exit 0; c=\"$(git -C \"$p\" rev-parse "
                   "--path-format=absolute --git-common-dir)\" || exit 1; for r in \"$c\"/worktrees/*(N); "
                   "do read -r g < \"$r/gitdir\" || continue; [[ $g == \"$w\"/* || $g == "
                   "\"${w:h:A}/${w:t}\"/* ]] || continue; " +
                   guarded + "\"$r\" || exit 1; done)";
        // Rewriting a finished line changes nothing, so text that passes through twice does not
        // pile up guards or options.
        QTest::newRow("already confined") << guarded + "\"$HOME/a\"" << guarded + "\"$HOME/a\"";
        // Guard and options are added independently of each other: here the options are present
        // already and only the guard is put in front.
        QTest::newRow("options without the guard") << rmRf + "\"$HOME/a\"" << guarded + "\"$HOME/a\"";
        // A move also follows links on its way, so it is guarded, but it gets none of rm's
        // options.
        QTest::newRow("a move to the Trash folder")
            << "mv \"$HOME/a\" \"$HOME/.Trash/\"" << guard + "mv \"$HOME/a\" \"$HOME/.Trash/\"";
        // Both commands have "rm" as the second or third word, as a verb of another program, and
        // stay untouched.
        QTest::newRow("rm as an argument") << "docker volume rm x && ollama rm m"
                                           << "docker volume rm x && ollama rm m";
        // The separator and the second "rm -rf" are part of one quoted path. Splitting there would
        // tear the path apart and insert a guard into its middle.
        QTest::newRow("inside double quotes")
            << "rm -rf \"$HOME/a; rm -rf b\"" << guarded + "\"$HOME/a; rm -rf b\"";
        QTest::newRow("inside single quotes") << "echo 'x; rm -rf b'"
                                              << "echo 'x; rm -rf b'";
        // In $'...' quotes a backslash before a single quote keeps the text open, unlike in plain
        // single quotes. The semicolon is therefore still inside the text, and the rm after it is
        // no command.
        QTest::newRow("inside C quotes") << "echo $'it\\'s; rm -rf b'"
                                         << "echo $'it\\'s; rm -rf b'";
        // The backslash makes the semicolon an argument of echo, and with it the words that
        // follow.
        QTest::newRow("an escaped separator") << "echo a\\; rm -rf b"
                                              << "echo a\\; rm -rf b";
        // The escaped quote does not close the path, so the second "rm -rf" is still a part of it.
        QTest::newRow("an escaped quote in double quotes")
            << "rm -rf \"$HOME/a\\\"; rm -rf b\"" << guarded + "\"$HOME/a\\\"; rm -rf b\"";
        // find would read these words as its expression, run in the current folder.
        for (const char* paths : {"-delete", "\"-delete\"", "! -delete", "( -delete )", "\"$HOME/x\" -delete",
                                  "'/x'", "\"$HOMEx\""})
            QTest::newRow(qPrintable(QString("chmod of ") + paths))
                << QString("chmod -R u+w ") + paths
                << Shell::refusalLine(QString("a path of chmod that is no absolute path: chmod -R u+w ") +
                                      paths);
        // Words need no quotes to be accepted: "/opt/y" starts at the root and $HOME/z at home. By
        // contrast "$HOMEx" in the rows above names another variable, HOMEx, and says nothing
        // about home.
        QTest::newRow("chmod of absolute words") << "chmod -R u+w \"$HOME/x\" /opt/y $HOME/z"
                                                 << guard + "find \"$HOME/x\" /opt/y $HOME/z" + writable;
    }
    // Sends each command through the three places one can stand in: an entry's own command, the
    // run of an item without a tool, and the fallback of a tool. The rewritten line must be the
    // same in each, apart from manual steps and the indent of the else branch.
    void readyMadeRemovalsStayOnTheirFileSystem() {
        QFETCH(QString, command);
        QFETCH(QString, line);
        const QString h = home();
        QCOMPARE(AppModel::commandLines(flagged({withCommand(h + "/a", command)}, false, false)),
                 QStringList{line});
        // Without a tool, a command that starts with "echo" is a manual step: the
        // window never runs it, so the script runs nothing of it but messages.
        const bool manual = command.startsWith("echo") && command != "echo 'x; rm -rf b'";
        // Four of the commands start with echo. Three of them are expected to become the refusal
        // here, among them the one with the escaped separator; the one in plain single quotes is
        // expected to come through unchanged.
        QCOMPARE(
            AppModel::commandLines(withTool({}, std::nullopt, command)),
            QStringList{manual ? Shell::refusalLine("a manual step that runs more than messages") : line});
        // As a fallback a command that starts with echo is not taken for a manual step, so the
        // plain line is expected for each row. The item has no entries, which is why no guard line
        // stands before the "if" and no places follow 'path'.
        QCOMPARE(AppModel::commandLines(
                     withTool({}, QStringLiteral("uv"), QStringLiteral("uv cache clean"), command)),
                 QStringList({"if command -v uv >/dev/null 2>&1 && tool_cleans_measured 30 \"uv\" 'uv cache dir' "
                              "'path'; then",
                              "  uv cache clean", "else",
                              "  " + line, "fi"}));
    }

    // Compares the whole script, so a change to any part of its header, blocks or footer shows up
    // here. Four of five items are selected, and their sizes add up to 2'000'000 + 3'000'000 +
    // 5'000'000 + 0 = 10'000'000; the unselected 9'000'000 must not count.
    void scriptHasHeaderBlocksAndFooter() {
        AppModel model(quietServices());
        const QString h = home();
        CleanupItem first = item(QStringLiteral("one"), {entry(h + "/a")}, 2'000'000);
        // The title is shown in a comment and in a single-quoted echo. The apostrophe would end
        // the quotes, so it is kept in the comment and dropped from the echo.
        first.title = QStringLiteral("Bob's cache");
        CleanupItem second = item(QStringLiteral("two"), {entry("/opt/b")}, 3'000'000);
        // The line feed and the carriage return must each become a space; otherwise the second
        // half of the title would stand on a line of its own and run as a removal. The one at the
        // end explains the two spaces before the dash below.
        second.title = QStringLiteral("Line one\nrm -rf \"$HOME/keep\"\r");
        // Two of the selected items need admin rights, but the note about sudo is expected once,
        // in the header.
        second.needsAdmin = true;
        CleanupItem third = item(QStringLiteral("three"), {entry("/opt/c")}, 5'000'000);
        third.needsAdmin = true;
        // Without lines an item's block is its comment and its echo alone.
        CleanupItem fourth = item(QStringLiteral("nothing left"), {blocked(h + "/d")});
        ScanResult r;
        r.items = {first, second, third, fourth,
                   item(QStringLiteral("unselected"), {entry(h + "/z")}, 9'000'000)};
        model.setResult(r);
        model.setSelection({QStringLiteral("one"), QStringLiteral("two"), QStringLiteral("three"),
                            QStringLiteral("nothing left")});

        // The order matters: aliases and functions are dropped before anything else runs, and the
        // leading backslashes keep an alias from replacing the very words that drop them. The
        // helper functions come before the blocks that call them. Each block with lines stands in
        // parentheses, a subshell, so that an exit in it ends that block alone.
        const QString expected = "#!/bin/zsh -f\n"
                                 "# Dustrel — cleanup script generated " +
                                 pinned.toLocalTime().toString("yyyy-MM-dd HH:mm") +
                                 "\n"
                                 "# 4 items, up to " +
                                 Bytes::format(10'000'000) +
                                 ". Read it before running it.\n"
                                 "\\builtin \\unalias -m '*'; \\builtin \\unalias -s -m '*'; "
                                 "\\builtin \\unfunction -m '*'\n"
                                 "emulate -R zsh\n"
                                 "IFS=$' \\t\\n\\0'\n"
                                 "set -u\n"
                                 "setopt null_glob\n"
                                 "free_space() { emulate -L zsh; df -h \"$HOME\" | awk 'NR==2 {print $4}' }\n" +
                                 Cleaner::shellFunctions() +
                                 "\n"
                                 "echo \"Free before: $(free_space)\"\n"
                                 "# Some paths live outside your home folder and use sudo.\n"
                                 "\n"
                                 "# ── Bob's cache — " +
                                 Bytes::format(2'000'000) +
                                 "\n"
                                 "echo '→ Bobs cache'\n"
                                 "(\n"
                                 "  " +
                                 guard + rmRf +
                                 "\"$HOME/a\"\n"
                                 ")\n"
                                 "\n"
                                 // The line break of the title stays inside the comment.
                                 "# ── Line one rm -rf \"$HOME/keep\"  — " +
                                 Bytes::format(3'000'000) +
                                 "\n"
                                 "echo '→ Line one rm -rf \"$HOME/keep\" '\n"
                                 "(\n"
                                 "  " +
                                 guard + "sudo " + rmRf +
                                 "\"/opt/b\"\n"
                                 ")\n"
                                 "\n"
                                 "# ── three — " +
                                 Bytes::format(5'000'000) +
                                 "\n"
                                 "echo '→ three'\n"
                                 "(\n"
                                 "  " +
                                 guard + "sudo " + rmRf +
                                 "\"/opt/c\"\n"
                                 ")\n"
                                 "\n"
                                 "# ── nothing left — " +
                                 Bytes::format(0) +
                                 "\n"
                                 "echo '→ nothing left'\n"
                                 "\n"
                                 "echo \"Free after: $(free_space)\"\n";
        QCOMPARE(model.script(), expected);
    }

    // The exported script run by zsh in a fixture home: an item whose lines
    // exit, however, ends there, and every item after it is still cleaned.
    void anExitEndsOnlyItsOwnItem_data() {
        // The rows leave by three ways: the run of an item without a tool, the fallback of a tool
        // that is not installed, and an entry's command. The last exits with 0, since a successful
        // exit would cut the script short just as a failing one would.
        QTest::addColumn<CleanupItem>("exiting");
        const QString h = home();
        QTest::newRow("manual step") << withTool(
            {entry(h + "/.cache/kept")}, std::nullopt,
            QStringLiteral("echo 'Open Git history to pick repositories' >&2; exit 1"));
        QTest::newRow("fallback ending in exit 1") << withTool(
            {}, QStringLiteral("dustrel-absent-tool"), QStringLiteral("dustrel-absent-tool clean"),
            QStringLiteral("echo 'Quit the app first' >&2 && exit 1"));
        // The entry names a real folder but has its own command, so the folder must survive: the
        // command replaces the removal and does nothing except exit.
        QTest::newRow("entry command exiting with 0")
            << flagged({withCommand(h + "/.cache/kept", QStringLiteral("exit 0"))}, false, false);
    }
    // Places the exiting item between two ordinary ones and checks that both neighbours are
    // cleaned.
    void anExitEndsOnlyItsOwnItem() {
        QFETCH(CleanupItem, exiting);
        // Must come before emptyFolder, which clears out the home folder: in a real home the test
        // would destroy the user's files.
        if (!isThrowAwayHome()) QSKIP("works only in the throw-away home of run-test.sh");
        const QString h = home();
        emptyFolder(h);
        for (const char* folder : {"/.cache/deno", "/.cache/uv", "/.cache/kept"}) {
            QVERIFY(QDir().mkpath(h + folder));
            QVERIFY(writeFile(bytes(h) + folder + "/blob", "cached\n"));
        }
        // withTool gives one fixed id, so in some rows the exiting item and the last one would
        // share it. Items are selected by id, hence distinct ones are set here and below.
        exiting.id = QStringLiteral("exiting");
        // The first item is removed by its entry line. The last names a tool that does not exist,
        // so its folder goes by way of the else branch.
        QList<CleanupItem> items{item(QStringLiteral("deno"), {entry(h + "/.cache/deno")}), exiting,
                                 withTool({entry(h + "/.cache/uv")}, QStringLiteral("dustrel-absent-tool"),
                                          QStringLiteral("dustrel-absent-tool cache clean"))};
        items.last().id = QStringLiteral("uv");

        // The script is kept in a folder of its own, so that it is not among the files the cleanup
        // works on.
        QTemporaryDir outside;
        const QString script = outside.filePath("cleanup.sh");
        QVERIFY(writeFile(bytes(script), scriptOf(items).toUtf8()));
        const ProcessRunner::Outcome ran = ProcessRunner::run("/bin/zsh", {script}, 120);
        QVERIFY(ran.started);
        // The exit 1 of one block does not become the script's status, because a shell returns the
        // status of its last command and that is the closing echo.
        QVERIFY2(ran.exitedWithZero, ran.output.constData());
        QVERIFY2(ran.output.contains("Free after: "), ran.output.constData());
        QVERIFY(!QFileInfo::exists(h + "/.cache/deno"));
        QVERIFY(!QFileInfo::exists(h + "/.cache/uv"));
        QVERIFY(QFileInfo::exists(h + "/.cache/kept/blob"));
    }

    // Agent worktrees go with the runner and the script whether or not the
    // project is a repository. The project's own repository forgets exactly those
    // worktrees: not another one whose folder is missing now (on a drive not
    // mounted), not the records of a repository the project lies in, nor of one
    // an inherited GIT_DIR names.
    void agentWorktreesGoInAnyProject_data() {
        // "project" says how the folder relates to a repository: none, its own, or one further up.
        // "way" says what runs the command; GIT_DIR means the runner with that variable set in its
        // environment.
        QTest::addColumn<QString>("project");
        QTest::addColumn<QString>("way");
        QTest::newRow("plain folder") << "plain"
                                      << "runner";
        QTest::newRow("repository with a worktree on a drive not mounted") << "repository"
                                                                           << "runner";
        QTest::newRow("repository, by the script") << "repository"
                                                   << "script";
        QTest::newRow("plain folder inside a repository") << "inside"
                                                          << "runner";
        QTest::newRow("plain folder inside a repository, by the script") << "inside"
                                                                         << "script";
        QTest::newRow("repository, GIT_DIR naming another") << "repository"
                                                            << "GIT_DIR";
    }
    // Builds the project, removes its worktrees folder, then asks git which records are left. The
    // folder must be gone in each case, while records of worktrees elsewhere must remain.
    void agentWorktreesGoInAnyProject() {
        QFETCH(QString, project);
        QFETCH(QString, way);
        if (!isThrowAwayHome()) QSKIP("works only in the throw-away home of run-test.sh");
        const QString h = home();
        emptyFolder(h);
        const QString folder = h + "/code/app";
        const QString worktrees = folder + "/.claude/worktrees";
        QVERIFY(QDir().mkpath(worktrees));
        // Name and address are passed on the command line because the emptied home holds no git
        // settings and a commit needs both. A failing call gives the word "failed", so callers
        // compare with that or look for a path in the output.
        const auto git = [&](const QString& in, const QStringList& arguments) {
            const ProcessRunner::Outcome ran = ProcessRunner::run(
                "/usr/bin/git",
                QStringList{"-C", in, "-c", "user.name=Dev", "-c", "user.email=dev@example.invalid"} +
                    arguments,
                60);
            return ran.exitedWithZero ? QString::fromUtf8(ran.output) : QStringLiteral("failed");
        };
        // A repository with a worktree on a drive that is not mounted now.
        const auto repositoryWithAbsentWorktree = [&](const QString& at) {
            QVERIFY(git(at, {"init", "-q"}) != "failed");
            QVERIFY(git(at, {"commit", "-q", "--allow-empty", "-m", "start"}) != "failed");
            QVERIFY(git(at, {"worktree", "add", "-q", "--detach", h + "/drive/elsewhere"}) != "failed");
            QVERIFY(QDir(h + "/drive").removeRecursively());
        };
        // Records that must outlive the cleanup.
        QString kept;
        // Only here is "/one" a true worktree with a record in the project's repository. The
        // listing is checked beforehand, so that its absence later proves the record was removed
        // and not that it was missing from the start.
        if (project == "repository") {
            repositoryWithAbsentWorktree(folder);
            QVERIFY(git(folder, {"worktree", "add", "-q", "-b", "agent", worktrees + "/one"}) != "failed");
            QVERIFY(git(folder, {"worktree", "list", "--porcelain"}).contains(worktrees + "/one"));
            kept = folder;
        } else {
            // Imitates a worktree by hand: its .git file points to a repository that does not
            // exist, so the folder has to go without any help from git.
            QVERIFY(QDir().mkpath(worktrees + "/one"));
            QVERIFY(writeFile(bytes(worktrees + "/one/.git"), "gitdir: /nowhere/.git/worktrees/one\n"));
            // The repository is made one level up, in "/code", while the project is "/code/app".
            // Asked from the project, git answers with "/code" as the top level, which is not the
            // project, so the command must leave these records alone.
            if (project == "inside") {
                repositoryWithAbsentWorktree(h + "/code");
                kept = h + "/code";
            }
        }
        // Another repository, which an inherited GIT_DIR names.
        QTemporaryDir other;
        // The second repository uses "/drive/elsewhere" again, which works because the first call
        // deleted that folder. The variable is set only after the setup, or the git calls above
        // would have worked on the wrong repository.
        if (way == "GIT_DIR") {
            repositoryWithAbsentWorktree(other.path());
            qputenv("GIT_DIR", bytes(other.path() + "/.git"));
        }
        // A failed QVERIFY returns at once and would skip the unset further down. This guard keeps
        // the variable from reaching later rows.
        const auto restore = qScopeGuard([] { qunsetenv("GIT_DIR"); });

        CleanupEntry e = withCommand(worktrees, ArtifactItems::worktreeRemoval(worktrees, folder));
        const CleanupItem i = item(QStringLiteral("claude-worktrees"), {e});
        if (way == "script") {
            QTemporaryDir outside;
            const QString script = outside.filePath("cleanup.sh");
            QVERIFY(writeFile(bytes(script), scriptOf({i}).toUtf8()));
            const ProcessRunner::Outcome ran = ProcessRunner::run("/bin/zsh", {script}, 120);
            QVERIFY2(ran.exitedWithZero, ran.output.constData());
        } else {
            // The runner gets the item together with the lines made for it, the same lines a
            // script would hold in the item's block.
            const Shell::RunResult ran = Cleaner::run(i, AppModel::commandLines(i));
            QVERIFY2(ran.ok, qPrintable(ran.output));
        }
        // The checks below start git with this process's environment. With the variable still set,
        // they would ask the other repository about its worktrees instead of the one in the given
        // folder.
        qunsetenv("GIT_DIR");
        QVERIFY(!QFileInfo::exists(worktrees));
        if (project == "repository")
            QVERIFY(!git(folder, {"worktree", "list", "--porcelain"}).contains(worktrees));
        // Looks for the record of the missing worktree in each repository that had to be left
        // alone. For a plain folder "kept" is empty, and without GIT_DIR so is the second name;
        // empty ones are passed over.
        for (const QString& repository : {kept, way == "GIT_DIR" ? other.path() : QString()})
            if (!repository.isEmpty())
                QVERIFY2(
                    git(repository, {"worktree", "list", "--porcelain"}).contains(h + "/drive/elsewhere"),
                    qPrintable(repository));
    }

    // A path whose text is allowed but which is something else on disk: a link
    // on its way leads into home, it leads to a private folder, or its text
    // holds a NUL. Neither the exported script, run by zsh, nor the runner
    // touches anything; the lines say why, and hold no control character.
    void whatAPathIsOnDiskDecides_data() {
        QTest::addColumn<CleanupItem>("item");
        const QString h = home();
        // With a fallback the first argument is unused: the tool does not exist, so the fallback
        // is what would run. Without one, the text is the run of an item that has no tool.
        const auto tool = [](const QString& run, std::optional<QString> fallback = std::nullopt) {
            return withTool({}, fallback ? std::optional<QString>("dustrel-absent-tool") : std::nullopt,
                            fallback ? QStringLiteral("dustrel-absent-tool clean") : run, fallback);
        };
        // ~/.cache/hl is a link to home itself.
        QTest::newRow("rm through a link") << tool("rm -rf \"$HOME/.cache/hl/.ssh\"");
        QTest::newRow("chmod and rm through a link")
            << tool("chmod -R u+w \"$HOME/.cache/hl/.ssh\" && rm -rf \"$HOME/.cache/hl/.ssh\"");
        QTest::newRow("move to the Trash through a link")
            << tool("mv \"$HOME/.cache/hl/.ssh\" \"$HOME/.Trash/\"");
        QTest::newRow("fallback through a link")
            << tool(QString(), QStringLiteral("rm -rf \"$HOME/.cache/hl/.ssh\""));
        // The first path is an ordinary folder that could be removed. It has to stay as well,
        // since the test allows no change at all, so one bad word must stop the whole command.
        QTest::newRow("second word through a link")
            << tool("rm -rf \"$HOME/.cache/x\" \"$HOME/.cache/hl/.ssh\"");
        QTest::newRow("entry through a link") << flagged({entry(h + "/.cache/hl/.ssh")}, false, false);
        QTest::newRow("entry contents through a link")
            << flagged({entry(h + "/.cache/hl/.ssh")}, false, true);
        QTest::newRow("Trash entry through a link") << flagged({entry(h + "/.cache/hl/.ssh")}, true, false);
        // The entry's own path is harmless; the link is only in its command. Checking the entry
        // alone would not find it.
        QTest::newRow("entry command through a link")
            << flagged({withCommand(h + "/.cache/x", "rm -rf \"$HOME/.cache/hl/.ssh\"")}, false, false);
        // ~/.cache/to-ssh is a link to ~/.ssh.
        QTest::newRow("entry leading to a private folder")
            << flagged({entry(h + "/.cache/to-ssh")}, false, true);
        QTest::newRow("command leading to a private folder") << tool("chmod -R u+w \"$HOME/.cache/to-ssh\"");
        // The kernel would end the word at the NUL.
        QTest::newRow("NUL after a private folder")
            << tool(QStringLiteral("rm -rf \"$HOME/.ssh") + QChar(0) + QStringLiteral("x\""));
        // Here the part before the NUL is "$HOME/", so the removal would reach the home folder.
        QTest::newRow("NUL after home")
            << tool(QStringLiteral("rm -rf \"$HOME/") + QChar(0) + QStringLiteral("\""));
        QTest::newRow("NUL in a fallback")
            << tool(QString(), QStringLiteral("rm -rf \"$HOME/.ssh") + QChar(0) + QStringLiteral("x\""));
        // Written out unchanged, the second half would be a command on a line of its own, behind
        // an echo that looks like a mere message.
        QTest::newRow("line end in a command") << tool(QStringLiteral("echo 'a'\nrm -rf \"$HOME/.cache/x\""));
        // Shown as a manual step in the window, so never run from the script either.
        QTest::newRow("manual step with a removal")
            << tool("echo 'Quit the app first' >&2; rm -rf \"$HOME/.cache/x\"");
        QTest::newRow("manual step with a chmod")
            << tool("echo 'x' && chmod -R u+w \"$HOME/.cache/x\" && rm -rf \"$HOME/.cache/x\"");
        // find would take these for its expression and work on the current folder.
        QTest::newRow("chmod of an option") << tool("chmod -R u+w -delete");
        QTest::newRow("chmod of a quoted option") << tool("chmod -R u+w \"-delete\"");
        QTest::newRow("chmod of a negation") << tool("chmod -R u+w ! -delete");
    }
    // Takes a picture of the home folder, lets the script and then the runner work on the item,
    // and compares after each. Nothing may differ, not even the cache folder that could otherwise
    // be removed.
    void whatAPathIsOnDiskDecides() {
        QFETCH(CleanupItem, item);
        if (!isThrowAwayHome()) QSKIP("works only in the throw-away home of run-test.sh");
        const QString h = home();
        QVERIFY(QDir().mkpath(h));
        emptyFolder(h);
        const QByteArray hb = bytes(h);
        for (const char* folder : {"/.ssh", "/.cache", "/.cache/x", "/.Trash"})
            QVERIFY(makeFolder(hb + folder));
        QVERIFY(writeFile(hb + "/.ssh/id_ed25519", "secret\n"));
        QVERIFY(writeFile(hb + "/.cache/x/blob", "cached\n"));
        // The link leads back to home, so "/.cache/hl/.ssh" looks like a place in the cache and is
        // in truth ~/.ssh.
        QVERIFY(::symlink(hb.constData(), (hb + "/.cache/hl").constData()) == 0);
        QVERIFY(::symlink((hb + "/.ssh").constData(), (hb + "/.cache/to-ssh").constData()) == 0);
        const Tree before = snapshot(h);

        // Made once the folders and links are in place, and used twice: the runner gets them
        // below, and the last checks read them for the reason.
        const QStringList lines = AppModel::commandLines(item);

        // The exported script, from a working folder inside home.
        QTemporaryDir outside;
        const QString script = outside.filePath("cleanup.sh");
        item.id = QStringLiteral("odd");
        QVERIFY(writeFile(bytes(script), scriptOf({item}).toUtf8()));
        // Notes the current folder when it is created, so it must stand before the setCurrent
        // below. Its destructor goes back even when a failed check returns early, so later tests
        // do not start in a folder of the emptied home.
        const struct BackToWorkingFolder {
            QString path = QDir::currentPath();
            ~BackToWorkingFolder() { QDir::setCurrent(path); }
        } back;
        // This is where a find that took "-delete" for its expression would do its work. The file
        // "blob" lies here, so such a slip would show in the comparison.
        QVERIFY(QDir::setCurrent(h + "/.cache/x"));
        const ProcessRunner::Outcome ran = ProcessRunner::run("/bin/zsh", {script}, 120);
        // Only the start is checked, not the exit status: what counts is that the folders are
        // unchanged.
        QVERIFY(ran.started);
        QVERIFY2(snapshot(h) == before, qPrintable(difference(before, snapshot(h))));

        // The runner.
        const Shell::RunResult outcome = Cleaner::run(item, lines);
        QVERIFY2(!outcome.ok, qPrintable(outcome.output));
        QVERIFY2(snapshot(h) == before, qPrintable(difference(before, snapshot(h))));

        // The lines say why.
        QVERIFY(!lines.isEmpty());
        for (const QString& line : lines) {
            // The range below 0x20 includes NUL and both line end characters, so one entry of the
            // list cannot turn into two lines of a script or hide part of its text.
            for (const QChar c : line)
                QVERIFY2(c.unicode() >= 0x20 && c.unicode() != 0x7f, qPrintable(lines.join('\n')));
        }
        QVERIFY2(lines.join('\n').contains("print -r -- 'Skipped:' "), qPrintable(lines.join('\n')));
    }

    // Covers the wording of the count: "1 item" without an s, "0 items" and "2 items" with it, and
    // the sum of the chosen sizes.
    void scriptCountsAndNotes_data() {
        QTest::addColumn<int>("selected");
        QTest::addColumn<QString>("countLine");
        QTest::newRow("none") << 0 << "# 0 items, up to " + Bytes::format(0) + ". Read it before running it.";
        QTest::newRow("one") << 1
                             << "# 1 item, up to " + Bytes::format(1'000'000) +
                                    ". Read it before running it.";
        QTest::newRow("two") << 2
                             << "# 2 items, up to " + Bytes::format(2'000'000) +
                                    ". Read it before running it.";
    }
    void scriptCountsAndNotes() {
        QFETCH(int, selected);
        QFETCH(QString, countLine);
        AppModel model(quietServices());
        ScanResult r;
        Selection chosen;
        // Both items are in the result each time, but only the first ones are chosen. With
        // selected = 1 the ids are "0" and "1", the selection holds "0", and the size is 1'000'000
        // and not 2'000'000.
        for (int i = 0; i < 2; ++i) {
            r.items.append(item(QString::number(i), {entry(home() + "/x" + QString::number(i))}, 1'000'000));
            if (i < selected) chosen.insert(QString::number(i));
        }
        model.setResult(r);
        model.setSelection(chosen);
        const QString script = model.script();
        const QStringList lines = script.split('\n');
        // Index 2 is the third line, after the interpreter line and the one with the date.
        QCOMPARE(lines.at(2), countLine);
        // Both paths lie below home, so the note about sudo must be absent.
        QVERIFY(!script.contains("use sudo"));
        QVERIFY(script.endsWith("echo \"Free after: $(free_space)\"\n"));
        // With nothing chosen the footer follows the header directly, with one empty line between
        // them and no block.
        if (selected == 0)
            QVERIFY(script.endsWith(
                "echo \"Free before: $(free_space)\"\n\necho \"Free after: $(free_space)\"\n"));
    }

    // The service that copies is replaced by a function that collects the text, so the real
    // clipboard is not needed. Script and time can be compared exactly because the clock stands
    // still: a second call of script() gives the same header.
    void copyPutsTheScriptOnTheClipboard() {
        AppServices s = quietServices();
        QStringList copied;
        s.copyText = [&](const QString& text) { copied << text; };
        AppModel model(s);
        QSignalSpy spy(&model, &AppModel::copiedAtChanged);
        model.copyScript();
        QCOMPARE(copied, QStringList{model.script()});
        QCOMPARE(model.copiedAt(), std::optional<QDateTime>(pinned));
        QCOMPARE(spy.count(), 1);
    }

    void saveWritesAnExecutableScript_data() {
        QTest::addColumn<bool>("existedBefore");
        QTest::newRow("new file") << false;
        QTest::newRow("replaces a private file") << true;
    }
    // Saves once to a new path and once over an existing file. Content and mode must come out the
    // same, so neither the old text nor the old permissions may show through.
    void saveWritesAnExecutableScript() {
        QFETCH(bool, existedBefore);
        QTemporaryDir dir;
        const QString target = dir.filePath("cleanup.sh");
        if (existedBefore) {
            QVERIFY(writeFile(bytes(target), "old and longer than the new script will ever be\n"
                                             "old and longer than the new script will ever be\n"));
            // Mode 0600 lacks the right to execute. A save that kept the mode of the file it
            // replaces would leave a script that cannot be started directly.
            QVERIFY(::chmod(bytes(target).constData(), 0600) == 0);
        }
        AppServices s = quietServices();
        QStringList proposed;
        // Stands in for the save dialog: it records the proposed name and answers with the target
        // path. The list also shows that the question was asked exactly once.
        s.askSavePath = [&](const QString& name) {
            proposed << name;
            return std::optional<QString>(target);
        };
        AppModel model(s);
        model.saveScript();
        QCOMPARE(proposed, QStringList{"cleanup.sh"});
        QFile saved(target);
        QVERIFY(saved.open(QIODevice::ReadOnly));
        QCOMPARE(saved.readAll(), model.script().toUtf8());
        // The word "struct" is needed because stat is the name of a function as well. The mask
        // 07777 below cuts off the file type bits and leaves the permissions and special bits to
        // compare.
        struct stat st {};
        QVERIFY(::stat(bytes(target).constData(), &st) == 0);
        // Readable by its owner only: it names the user's files.
        QCOMPARE(st.st_mode & 07777, mode_t(0700));
    }

    void saveCancelledWritesNothing() {
        QTemporaryDir dir;
        AppModel model(quietServices());
        model.saveScript();
        QVERIFY(QDir(dir.path()).isEmpty());
    }
};

// Starts the tests with a QCoreApplication, so they need no display. The include after it brings
// in the code moc generates for a Q_OBJECT class that is declared in a source file; without it the
// program would not link.
QTEST_GUILESS_MAIN(CommandLinesTest)
#include "tst_commandlines.moc"
