// qvchat: the chat client.
#include "app/ChatStartup.h"

int main() {
    return chatapp::ChatMain();
}
