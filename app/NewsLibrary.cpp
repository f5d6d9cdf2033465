#include "app/NewsLibrary.h"

#include "platform/rtl/SharedLibrary.h"

namespace chatapp {

bool NewsLibLoaded = false;
TShowNewsProc ShowNewsProc = nullptr;

void LoadNewsLibrary(const std::string& Folder) {
    NewsLibLoaded = false;
    ShowNewsProc = nullptr;
    if (Folder.empty()) return;
    // A loaded library stays for the life of the process: it may still
    // show what it was given when the program ends.
    const rtl::TSharedLibrary library(Folder + "/libnews.so");
    NewsLibLoaded = library.Loaded();
    if (NewsLibLoaded) ShowNewsProc = reinterpret_cast<TShowNewsProc>(library.Symbol("showNews"));
}

void ShowNews(const std::string& Url) {
    if (ShowNewsProc) ShowNewsProc(Url.c_str());
}

} // namespace chatapp
