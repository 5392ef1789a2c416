/*
 * Turns a compile-time table of raw literals into Brand values and serves them by key, in row
 * order and through one named function per brand. The first call that reaches table() builds all
 * of this together; later calls read the same finished object. The named functions read by fixed
 * position, so the order of kRows and the indices in those functions must change together.
 * References handed out point into the shared table, so callers can keep them without copying.
 */
#include "model/Catalog.h"

namespace {

// Holds only literals so that kRows can be constexpr; the Qt strings and lists are made from them
// later, in table().
struct BrandRow {
    // Must be unique and plain ASCII, since it is read as Latin-1 and becomes the hash key.
    const char* key;
    const char* name;
    // Read as UTF-8, because some rows use characters outside Latin-1, such as the one for
    // "claude".
    const char* monogram;
    quint32 rgb;
    const char* bundleIDs; // separated by spaces
    const char* symbol;    // nullptr when the monogram is drawn
};

// clang-format off
constexpr BrandRow kRows[] = {
    {"npm", "npm", "npm", 0xCB3837, "", nullptr},
    {"yarn", "Yarn", "Y", 0x2C8EBB, "", nullptr},
    {"pnpm", "pnpm", "pn", 0xF69220, "", nullptr},
    {"bun", "Bun", "bun", 0x3A3330, "", nullptr},
    {"deno", "Deno", "De", 0x111111, "", nullptr},
    {"node", "Node.js", "JS", 0x5FA04E, "", nullptr},
    {"nextjs", "Next.js", "N", 0x111111, "", nullptr},
    {"python", "Python", "Py", 0x3776AB, "", nullptr},
    {"uv", "uv", "uv", 0xB04BD8, "", nullptr},
    {"conda", "Conda", "Co", 0x44A833, "", nullptr},
    {"rust", "Rust", "Rs", 0xCE422B, "", nullptr},
    {"go", "Go", "Go", 0x00ADD8, "", nullptr},
    {"gradle", "Gradle", "Gr", 0x02303A, "", nullptr},
    {"maven", "Maven", "Mv", 0xC71A36, "", nullptr},
    {"java", "Java", "Jv", 0xE76F00, "", nullptr},
    {"homebrew", "Homebrew", "Br", 0xE8A23A, "", "mug.fill"},
    {"cocoapods", "CocoaPods", "Po", 0xEE3322, "", nullptr},
    {"swift", "Swift", "S", 0xF05138, "", "swift"},
    {"xcode", "Xcode", "X", 0x147EFB, "com.apple.dt.Xcode", "hammer.fill"},
    {"simulator", "Simulator", "Si", 0x147EFB, "com.apple.iphonesimulator", "iphone"},
    {"android", "Android Studio", "A", 0x3DDC84, "com.google.android.studio", nullptr},
    {"docker", "Docker", "D", 0x2496ED, "com.docker.docker", "shippingbox.fill"},
    {"orbstack", "OrbStack", "Ob", 0x6E56CF, "dev.kdrag0n.MacVirt", nullptr},
    {"vm", "Virtual machines", "VM", 0x4B5563, "com.utmapp.UTM codes.rambo.VirtualBuddy com.parallels.desktop.console", "desktopcomputer"},
    {"colima", "Colima / Lima", "Li", 0x3C4B64, "", nullptr},
    {"podman", "Podman", "Pd", 0x892CA0, "", nullptr},
    {"vscode", "VS Code", "VS", 0x007ACC, "com.microsoft.VSCode", nullptr},
    {"vscodeInsiders", "VS Code Insiders", "VS", 0x24BFA5, "com.microsoft.VSCodeInsiders", nullptr},
    {"cursor", "Cursor", "Cu", 0x111111, "com.todesktop.230313mzl4w4u92", nullptr},
    {"windsurf", "Windsurf", "Ws", 0x0B6E5F, "com.exafunction.windsurf", nullptr},
    {"zed", "Zed", "Z", 0x084CCF, "dev.zed.Zed", nullptr},
    {"jetbrains", "JetBrains", "JB", 0x111111, "com.jetbrains.toolbox com.jetbrains.intellij com.jetbrains.WebStorm com.jetbrains.pycharm", nullptr},
    {"git", "Git", "git", 0xF05032, "", nullptr},
    {"codex", "Codex", "Cx", 0x111111, "com.openai.codex", nullptr},
    {"antigravity", "Antigravity", "Ag", 0x4285F4, "com.google.antigravity", nullptr},
    {"project", "Project", "</>", 0x7C6FF0, "", "chevron.left.forwardslash.chevron.right"},
    {"ollama", "Ollama", "Ol", 0x111111, "com.electron.ollama", nullptr},
    {"lmstudio", "LM Studio", "LM", 0x4338CA, "ai.elementlabs.lmstudio", nullptr},
    {"huggingface", "Hugging Face", "🤗", 0xFFD21E, "", nullptr},
    {"pytorch", "PyTorch", "Pt", 0xEE4C2C, "", nullptr},
    {"pinokio", "Pinokio", "Pk", 0x111111, "computer.pinokio", nullptr},
    {"aiGeneric", "AI", "AI", 0xEC4899, "", "brain"},
    {"playwright", "Playwright", "Pw", 0x2EAD33, "", "theatermasks.fill"},
    {"electron", "Electron", "El", 0x47848F, "", nullptr},
    {"flutter", "Flutter", "Fl", 0x02569B, "", nullptr},
    {"ruby", "Ruby", "Rb", 0xCC342D, "", nullptr},
    {"composer", "Composer", "Cm", 0x885630, "", nullptr},
    {"terraform", "Terraform", "Tf", 0x7B42BC, "", nullptr},
    {"bazel", "Bazel", "Bz", 0x43A047, "", nullptr},
    {"claude", "Claude", "✳", 0xD97757, "com.anthropic.claudefordesktop", nullptr},
    {"chrome", "Browsers", "Ch", 0x4285F4, "com.google.Chrome", "globe"},
    {"slack", "Chat apps", "Sl", 0x4A154B, "com.tinyspeck.slackmacgap com.hnc.Discord", "bubble.left.and.bubble.right.fill"},
    {"postman", "Postman", "Pm", 0xFF6C37, "com.postmanlabs.mac", nullptr},
    {"davinci", "DaVinci Resolve", "Dv", 0x233A51, "com.blackmagic-design.DaVinciResolve", nullptr},
    {"capcut", "CapCut", "Cc", 0x111111, "com.lemon.lvoverseas", nullptr},
    {"garageband", "GarageBand", "Gb", 0xF97316, "com.apple.garageband10", "guitars.fill"},
    {"finder", "Finder", "F", 0x1E90FF, "com.apple.finder", "folder.fill"},
    {"trash", "Trash", "T", 0x6B7280, "", "trash.fill"},
    {"installer", "Installers", "dmg", 0x6B7280, "", "opticaldiscdrive.fill"},
    {"bigFile", "Large files", "L", 0x6366F1, "", "doc.fill"},
    {"iphone", "iPhone backups", "i", 0x111111, "", "iphone"},
    {"messages", "Messages", "M", 0x34C759, "com.apple.MobileSMS", nullptr},
    {"logs", "Logs", "Lg", 0x6B7280, "com.apple.Console", "doc.text.fill"},
    {"caches", "Caches", "C", 0x6B7280, "", "archivebox.fill"},
};
// clang-format on

struct Table {
    // Row order has to be kept apart, because a QHash has no dependable order of its own.
    QStringList keys;
    // Owns the Brand objects that inOrder points to.
    QHash<QString, Brand> byKey;
    // Entry i is the brand of keys[i], and both follow row i of kRows.
    QList<const Brand*> inOrder;
};

// Works in two passes: the first fills the keys and the hash, the second collects pointers to the
// stored brands. The pointers can't be taken in the first pass, because a growing QHash moves its
// entries and would leave the earlier pointers dangling.
const Table& table() {
    // A function-local static is initialised once, and concurrent first uses wait for it.
    static const Table built = [] {
        Table t;
        for (const BrandRow& row : kRows) {
            Brand brand;
            brand.name = QString::fromUtf8(row.name);
            brand.monogram = QString::fromUtf8(row.monogram);
            // For "node", 0x5FA04E is red 0x5F, green 0xA0 and blue 0x4E once Color takes it
            // apart.
            brand.color = Color{row.rgb};
            // The "vm" row gives three IDs. Skipping empty parts turns "" into an empty list;
            // without it the result would be a list holding one empty ID.
            brand.bundleIDs = QString::fromLatin1(row.bundleIDs).split(QLatin1Char(' '), Qt::SkipEmptyParts);
            // A null symbol leaves the optional unset, which is not the same as an empty symbol
            // text.
            if (row.symbol) brand.symbol = QString::fromLatin1(row.symbol);
            const QString key = QString::fromLatin1(row.key);
            t.keys.append(key);
            // A repeated key would replace the earlier brand here while keys still listed it
            // twice, and both positions of inOrder would then point to the later brand.
            t.byKey.insert(key, brand);
        }
        // Pointers into the finished hash stay valid: it is never modified afterwards.
        for (const QString& key : std::as_const(t.keys))
            t.inOrder.append(&t.byKey.find(key).value());
        // Whether the table is moved or built in place, the hash keeps its storage, so the
        // collected pointers still hold.
        return t;
    }();
    return built;
}

} // namespace

// Returns the shared hash itself. Code that wants to add or replace brands takes a copy and
// changes that; the copy detaches on its first write, so the brands here stay as built.
const QHash<QString, Brand>& Brands::byKey() {
    return table().byKey;
}
// A position in this list equals the index used by the functions below: keys()[5] is "node", and
// node() reads inOrder[5].
const QStringList& Brands::keys() {
    return table().keys;
}

// This and the functions below return the brand at a fixed index, its row number in kRows counted
// from 0. A row inserted in the middle shifts those after it: with a new row before "yarn", yarn()
// would return the new brand and pnpm() would return Yarn. Add new rows at the end, or renumber
// the functions that follow.
const Brand& Brands::npm() {
    return *table().inOrder[0];
}
const Brand& Brands::yarn() {
    return *table().inOrder[1];
}
const Brand& Brands::pnpm() {
    return *table().inOrder[2];
}
const Brand& Brands::bun() {
    return *table().inOrder[3];
}
const Brand& Brands::deno() {
    return *table().inOrder[4];
}
const Brand& Brands::node() {
    return *table().inOrder[5];
}
const Brand& Brands::nextjs() {
    return *table().inOrder[6];
}
const Brand& Brands::python() {
    return *table().inOrder[7];
}
const Brand& Brands::uv() {
    return *table().inOrder[8];
}
const Brand& Brands::conda() {
    return *table().inOrder[9];
}
const Brand& Brands::rust() {
    return *table().inOrder[10];
}
const Brand& Brands::go() {
    return *table().inOrder[11];
}
const Brand& Brands::gradle() {
    return *table().inOrder[12];
}
const Brand& Brands::maven() {
    return *table().inOrder[13];
}
const Brand& Brands::java() {
    return *table().inOrder[14];
}
const Brand& Brands::homebrew() {
    return *table().inOrder[15];
}
const Brand& Brands::cocoapods() {
    return *table().inOrder[16];
}
const Brand& Brands::swift() {
    return *table().inOrder[17];
}
const Brand& Brands::xcode() {
    return *table().inOrder[18];
}
// Has the same colour as xcode(), so the monogram, symbol and name tell the two apart.
const Brand& Brands::simulator() {
    return *table().inOrder[19];
}
const Brand& Brands::android() {
    return *table().inOrder[20];
}
const Brand& Brands::docker() {
    return *table().inOrder[21];
}
const Brand& Brands::orbstack() {
    return *table().inOrder[22];
}
// One brand stands for several programs, so code that reads only the first bundle ID misses the
// other two.
const Brand& Brands::vm() {
    return *table().inOrder[23];
}
const Brand& Brands::colima() {
    return *table().inOrder[24];
}
const Brand& Brands::podman() {
    return *table().inOrder[25];
}
const Brand& Brands::vscode() {
    return *table().inOrder[26];
}
// Shares the monogram "VS" with vscode(), so a monogram can't serve to identify a brand.
const Brand& Brands::vscodeInsiders() {
    return *table().inOrder[27];
}
const Brand& Brands::cursor() {
    return *table().inOrder[28];
}
const Brand& Brands::windsurf() {
    return *table().inOrder[29];
}
const Brand& Brands::zed() {
    return *table().inOrder[30];
}
const Brand& Brands::jetbrains() {
    return *table().inOrder[31];
}
const Brand& Brands::git() {
    return *table().inOrder[32];
}
const Brand& Brands::codex() {
    return *table().inOrder[33];
}
const Brand& Brands::antigravity() {
    return *table().inOrder[34];
}
const Brand& Brands::project() {
    return *table().inOrder[35];
}
const Brand& Brands::ollama() {
    return *table().inOrder[36];
}
const Brand& Brands::lmstudio() {
    return *table().inOrder[37];
}
// The monogram is a single emoji beyond 16 bits, so its QString has size 2, not 1; cutting it to
// one QChar would break it.
const Brand& Brands::huggingface() {
    return *table().inOrder[38];
}
const Brand& Brands::pytorch() {
    return *table().inOrder[39];
}
const Brand& Brands::pinokio() {
    return *table().inOrder[40];
}
const Brand& Brands::aiGeneric() {
    return *table().inOrder[41];
}
const Brand& Brands::playwright() {
    return *table().inOrder[42];
}
const Brand& Brands::electron() {
    return *table().inOrder[43];
}
const Brand& Brands::flutter() {
    return *table().inOrder[44];
}
const Brand& Brands::ruby() {
    return *table().inOrder[45];
}
const Brand& Brands::composer() {
    return *table().inOrder[46];
}
const Brand& Brands::terraform() {
    return *table().inOrder[47];
}
const Brand& Brands::bazel() {
    return *table().inOrder[48];
}
const Brand& Brands::claude() {
    return *table().inOrder[49];
}
// The key is "chrome" but the name is "Browsers": look brands up by key, not by displayed name.
const Brand& Brands::chrome() {
    return *table().inOrder[50];
}
const Brand& Brands::slack() {
    return *table().inOrder[51];
}
const Brand& Brands::postman() {
    return *table().inOrder[52];
}
const Brand& Brands::davinci() {
    return *table().inOrder[53];
}
const Brand& Brands::capcut() {
    return *table().inOrder[54];
}
const Brand& Brands::garageband() {
    return *table().inOrder[55];
}
const Brand& Brands::finder() {
    return *table().inOrder[56];
}
// Uses the same grey, 0x6B7280, as installer(), logs() and caches(), so colour alone doesn't
// separate them.
const Brand& Brands::trash() {
    return *table().inOrder[57];
}
const Brand& Brands::installer() {
    return *table().inOrder[58];
}
const Brand& Brands::bigFile() {
    return *table().inOrder[59];
}
const Brand& Brands::iphone() {
    return *table().inOrder[60];
}
const Brand& Brands::messages() {
    return *table().inOrder[61];
}
const Brand& Brands::logs() {
    return *table().inOrder[62];
}
// Reads the last of the 64 rows. QList checks the index only when assertions are on, so a row
// removed without lowering the later indices would make this read past the end.
const Brand& Brands::caches() {
    return *table().inOrder[63];
}
