/*
 * Supplies the two RTF settings of the chat editor, one set for writing and one for reading.
 */
#include "richtext/interchange/RPChatRTF.h"

namespace richtext {

TRPRTFOptions RPChatRTFOptions() {
    return {rprtfSaveEMFAsWMF, rprtfSaveJpegAsJpeg};
}

void RPUseChatRTFReading(TRPRTFReaderProperties& Reading) {
    Reading.UnicodeMode = rpruMixed;
    Reading.TextStyleMode = Reading.ParaStyleMode = rprsAddIfNeeded;
}

} // namespace richtext
