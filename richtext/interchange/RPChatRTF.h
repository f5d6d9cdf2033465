// The RTF options of the chat's message editor, with which its file
// commands, the clipboard and drags write and read RTF: metafiles written
// as WMF and JPEG pictures as JPEG, Unicode text without 8-bit duplicates;
// RTF read in mixed Unicode, styles added where no equal one exists.
#pragma once

#include "richtext/model/RPRTFReaderProperties.h"
#include "richtext/model/RPTypes.h"

namespace richtext {

TRPRTFOptions RPChatRTFOptions();
void RPUseChatRTFReading(TRPRTFReaderProperties& Reading);

} // namespace richtext
