#include "app/ToolPlace.h"

#include "model/Shell.h"
#include "platform/MountTable.h"

namespace {

// Each tool's run line of the catalogue with the question that says where that
// line cleans, and how to read the answer, a word the shell function knows:
//  "path"        each line is a place;
//  "below:NAME"  each line is a folder, and its NAME is the place;
//  "versioned"   each line is a place, or a "v<number>" folder in the place;
//  "list"        the "- PATH" lines of a YAML list are the places.
// A run line not listed here has no known question.
struct Row {
    const char* tool;
    const char* run;
    const char* ask;
    const char* reading;
};

constexpr Row table[] = {
    // npm cleans the _cacache folder of its cache, not its npx folder.
    {"npm", "npm cache clean --force", "npm config get cache", "below:_cacache"},
    // The store's path names its layout's version folder inside the store.
    {"pnpm", "pnpm store prune", "pnpm store path", "versioned"},
    {"yarn", "yarn cache clean", "yarn cache dir", "versioned"},
    {"bun", "bun pm cache rm", "bun pm cache", "path"},
    {"pip", "pip cache purge", "pip cache dir", "path"},
    {"uv", "uv cache clean", "uv cache dir", "path"},
    // Every package folder conda knows, whether or not it exists.
    {"conda", "conda clean --all -y", "conda config --show pkgs_dirs", "list"},
    {"go", "go clean -modcache", "go env GOMODCACHE", "path"},
    {"go", "go clean -cache", "go env GOCACHE", "path"},
    {"brew", "brew cleanup --prune=all -s", "brew --cache", "path"},
};

// Tools that remove containers, images, clusters or simulator devices, which
// they keep track of themselves.
constexpr const char* notPlaces[] = {"docker", "podman", "minikube", "xcrun"};

// A word of the table in single quotes: its texts hold no quote.
QString literal(const char* text) {
    return QLatin1Char('\'') + QLatin1StringView(text) + QLatin1Char('\'');
}

const Row* rowFor(const ToolCommand& command) {
    if (!command.tool) return nullptr;
    for (const Row& row : table)
        if (*command.tool == QLatin1StringView(row.tool) && command.run == QLatin1StringView(row.run)) return &row;
    return nullptr;
}

} // namespace

constinit TimeLimit ToolPlace::askLimit(30);

bool ToolPlace::cleansPlaces(const ToolCommand& command) {
    if (!command.tool) return false;
    for (const char* tool : notPlaces)
        if (*command.tool == QLatin1StringView(tool)) return false;
    return true;
}

QString ToolPlace::condition(const ToolCommand& command, const QStringList& places) {
    if (!cleansPlaces(command)) return QString();
    const Row* row = rowFor(command);
    QString text = QStringLiteral(" && tool_cleans_measured ") + QString::number(askLimit.seconds()) +
                   QLatin1Char(' ') + Shell::quote(*command.tool) + QLatin1Char(' ') +
                   literal(row ? row->ask : "") + QLatin1Char(' ') + literal(row ? row->reading : "");
    for (const QString& place : places)
        if (place.startsWith(QLatin1Char('/'))) text += QLatin1Char(' ') + Shell::quote(place);
    return text;
}

QString ToolPlace::shellFunction() {
    // The answer is read line by line; a place that does not exist holds nothing
    // for the tool to clean. -ef compares device and inode.
    return QStringLiteral(R"zsh(# Says whether a tool cleans only places measured here. It is asked where it
# cleans, for at most LIMIT seconds; each place it names that exists must be
# one of the places given (the same folder on disk) and pass the mount and link
# guards, and one at least must.
tool_cleans_measured() {
  emulate -L zsh -o extended_glob
  local limit=$1 tool=$2 ask=$3 reading=$4 answer line place measured found code
  local -a named
  shift 4
  if [[ -z $ask ]]; then
    print -r -- "Not run, there is no known way to ask it where it cleans: $tool" >&2
    return 1
  fi
  answer=$(timeout -k 2 $limit ${(s: :)ask} </dev/null 2>/dev/null)
  code=$?
  if (( code == 124 || code == 137 )); then
    print -r -- "Not run, it did not say within $limit seconds where it cleans: $tool" >&2
    return 1
  elif (( code != 0 )); then
    print -r -- "Not run, it could not say where it cleans: $tool" >&2
    return 1
  fi
  for line in "${(@f)answer}"; do
    line=${line%$'\r'}
    if [[ $reading == list ]]; then
      [[ $line == [[:space:]]#-\ * ]] || continue
      line=${line#*- }
    fi
    [[ -n $line ]] || continue
    case $reading in
      (below:*) line=${line%/}/${reading#below:} ;;
      (versioned) [[ ${line:t} == v<-> ]] && line=${line:h} ;;
    esac
    named+=("$line")
  done
  if (( ! $#named )); then
    print -r -- "Not run, it did not say where it cleans: $tool" >&2
    return 1
  fi
  for place in "${named[@]}"; do
    [[ -e $place || -L $place ]] || continue
    for measured in "$@"; do
      [[ $place -ef $measured ]] && break
    done
    if [[ ! $place -ef $measured ]]; then
      print -r -- "Not run, it cleans $place, which was not measured: $tool" >&2
      return 1
    fi
    %1: "$place" || return 1
    found=$place
  done
  if [[ -z $found ]]; then
    print -r -- "Not run, it cleans ${named[1]}, which was not measured: $tool" >&2
    return 1
  fi
})zsh")
        .arg(MountTable::shellGuard());
}
