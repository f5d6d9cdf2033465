// The optional news library: "libnews.so" from the program's own folder,
// looked for once at start and never unloaded. Its entry "showNews" gets
// the address of the news document and shows it as it likes; without the
// library or the entry, showing the news does nothing.
#pragma once

#include <string>

namespace chatapp {

using TShowNewsProc = void (*)(const char* Url);

extern bool NewsLibLoaded;
extern TShowNewsProc ShowNewsProc;

// Loads Folder/libnews.so when it is there (Folder: the program's folder
// at start; never the current folder).
void LoadNewsLibrary(const std::string& Folder);
// Hands Url to the library's entry, when there is one.
void ShowNews(const std::string& Url);

} // namespace chatapp
