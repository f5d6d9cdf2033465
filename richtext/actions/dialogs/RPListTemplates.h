// The list styles the bullets and numbering gallery offers: seven bulleted
// (five of marker characters, two of pictures drawn here) and seven
// numbered, each of nine levels unless noted, named "1" to "7".
#pragma once

namespace richtext {

class TRPListInfos;

void RPAMakeBulletedTemplates(TRPListInfos& Lists);
void RPAMakeNumberedTemplates(TRPListInfos& Lists);

} // namespace richtext
