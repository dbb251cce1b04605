#pragma once

#include <string>
#include <vector>

// The user's base folders as the XDG base directory rules name them: $XDG_DATA_HOME and the others
// when they hold an absolute path, otherwise the default under $HOME. A relative path in any of
// them is ignored, as the rules ask: taken as it is, it would put the store or the settings in the
// folder the program was started from ("/reldata" from a desktop's menu), and the launcher, the
// program and anything started from another folder would each look somewhere else. Plain C++, so
// the launcher resolves them as the program does.
namespace BaseFolders {

std::string dataHome();   // $XDG_DATA_HOME, or ~/.local/share
std::string configHome(); // $XDG_CONFIG_HOME, or ~/.config
std::string cacheHome();  // $XDG_CACHE_HOME, or ~/.cache
// $XDG_DATA_HOME and then $XDG_DATA_DIRS (the absolute ones among them, or /usr/local/share and
// /usr/share when there are none), most important first.
std::vector<std::string> dataFolders();
// $XDG_RUNTIME_DIR when it is absolute; empty otherwise, which has no default.
std::string runtimeDir();

// Takes the relative paths out of the environment (a variable that is nothing else is unset), so
// what the toolkit finds by itself (icons, the user's folders) and the programs started from here
// follow the same rules. Before anything reads them.
void settleEnvironment();

} // namespace BaseFolders
