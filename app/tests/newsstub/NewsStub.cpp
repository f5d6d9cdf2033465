// A stand-in for the news library: it keeps the address it was asked to
// show and how often it was asked, for the tests to read.
#include <cstdio>

extern "C" {

char newsAddress[1024];
int newsCalls = 0;

void showNews(const char* url) {
    std::snprintf(newsAddress, sizeof newsAddress, "%s", url);
    ++newsCalls;
}
}
