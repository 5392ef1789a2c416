#pragma once

#include "model/Models.h"

#include <QHash>
#include <QStringList>

// The 64 brands the program ships. Each is made once, on first use (thread-safe), and never
// changes; a catalogue may add brands or replace these under the same key.
namespace Brands {
// Key to brand, all 64 built-in brands.
const QHash<QString, Brand>& byKey();
// The keys in declaration order (the order of the table below).
const QStringList& keys();

const Brand& npm();
const Brand& yarn();
const Brand& pnpm();
const Brand& bun();
const Brand& deno();
const Brand& node();
const Brand& nextjs();
const Brand& python();
const Brand& uv();
const Brand& conda();
const Brand& rust();
const Brand& go();
const Brand& gradle();
const Brand& maven();
const Brand& java();
const Brand& homebrew();
const Brand& cocoapods();
const Brand& swift();
const Brand& xcode();
const Brand& simulator();
const Brand& android();
const Brand& docker();
const Brand& orbstack();
const Brand& vm();
const Brand& colima();
const Brand& podman();
const Brand& vscode();
const Brand& vscodeInsiders();
const Brand& cursor();
const Brand& windsurf();
const Brand& zed();
const Brand& jetbrains();
const Brand& git();
const Brand& codex();
const Brand& antigravity();
const Brand& project();
const Brand& ollama();
const Brand& lmstudio();
const Brand& huggingface();
const Brand& pytorch();
const Brand& pinokio();
const Brand& aiGeneric();
const Brand& playwright();
const Brand& electron();
const Brand& flutter();
const Brand& ruby();
const Brand& composer();
const Brand& terraform();
const Brand& bazel();
const Brand& claude();
const Brand& chrome();
const Brand& slack();
const Brand& postman();
const Brand& davinci();
const Brand& capcut();
const Brand& garageband();
const Brand& finder();
const Brand& trash();
const Brand& installer();
const Brand& bigFile();
const Brand& iphone();
const Brand& messages();
const Brand& logs();
const Brand& caches();
} // namespace Brands
