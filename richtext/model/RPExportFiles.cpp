// Files of the document's exports: the file wrappers of the HTML and RTF
// writers and of RTF reading, pictures written for HTML export under
// unique names, the colour and list-override tables of an RTF export, and
// the string helpers of these exports.
#include "richtext/model/CRPData.h"

#include "platform/gui/Bitmap.h"
#include "platform/gui/Jpeg.h"

#include <filesystem>
#include <limits>

namespace richtext {

namespace {

// A bare file name has no parent, so the folder comes back empty.
std::string FolderOf(const std::string& fileName) {
    return std::filesystem::path(fileName).parent_path().string();
}

// Creates the file and hands it to the writer; False on any error.
template <class Write> bool WriteFile(const std::string& fileName, Write write) {
    // A failure to create the file and an exception during writing both end as false; a false from
    // the writer itself passes through unchanged.
    try {
        rtl::TFileStream file(fileName, rtl::fmCreate);
        return write(file, FolderOf(fileName));
    } catch (const std::exception&) {
        return false;
    }
}

// Any other format number is written as a BMP by WriteImageFile.
constexpr int32_t kFormatJPEG = 1;
// These two codes come from LoadRTFFromFile itself; the others it returns are those of
// ReadFromFile.
constexpr int32_t kNoReaderProperties = 6;
constexpr int32_t kReaderFailed = 9;

} // namespace

// ---- file wrappers ----

bool TCustomRPData::SaveHTML(const std::string& FileName, TRPHTMLSaveArgs Args) {
    return WriteFile(FileName, [&](rtl::TStream& file, const std::string& folder) {
        // Args was passed by value, so the caller's Path stays as it was. Whatever it held, the
        // file's own folder takes its place here, so that pictures are placed relative to the
        // page.
        Args.Path = folder;
        return SaveHTMLToStream(file, Args);
    });
}

bool TCustomRPData::SaveCSSHTML(const std::string& FileName, TRPHTMLSaveArgs Args) {
    return WriteFile(FileName, [&](rtl::TStream& file, const std::string& folder) {
        Args.Path = folder;
        return SaveCSSHTMLToStream(file, Args);
    });
}

bool TCustomRPData::SaveRTF(const std::string& FileName, TRPRTFSaveArgs Args) {
    return WriteFile(FileName, [&](rtl::TStream& file, const std::string& folder) {
        Args.Path = folder;
        return SaveRTFToStream(file, Args);
    });
}

// An exception from the reader becomes a code instead of leaving the method. The items are
// normalized after a failure as well, since part of the text may already have been added by then.
int32_t TCustomRPData::LoadRTFFromFile(const std::string& FileName) {
    TRPRTFReaderProperties* properties = GetRTFReadProperties();
    if (!properties) return kNoReaderProperties;
    // Minus 1 for an empty document, which is why the start of the range is raised to 0 below.
    const int32_t lastBefore = GetItemCount() - 1;
    int32_t code;
    {
        // Set up before BasePath is filled, so the path is cleared on each way out of this block
        // and a later read does not start with the folder of this file.
        TRPFinally clearPath([properties] { properties->BasePath.clear(); });
        properties->BasePath = FolderOf(FileName);
        try {
            code = properties->ReadFromFile(FileName, *this);
        } catch (const std::exception&) {
            code = kReaderFailed;
        }
    }
    // The range begins at the old last item, so that the seam between old and new text is
    // included. With ten items before and four added it runs from 9 to 13.
    if (GetItemCount() > 0) NormalizeItems(std::max(lastBefore, 0), GetItemCount() - 1);
    return code;
}

// ---- pictures ----

std::string TCustomRPData::SaveImage(int32_t Format, const std::string& Path,
                                     const gui::TGraphic& Graphic, gui::TColor BackgroundColor,
                                     const std::string& ImagesPrefix, int32_t& ImageCounter,
                                     bool OverrideFiles) {
    // The pictures of nested documents are written by the view's document.
    if (TCustomRPData* root = ForwardRealRoot())
        return root->SaveImage(Format, Path, Graphic, BackgroundColor, ImagesPrefix, ImageCounter,
                               OverrideFiles);
    std::string location;
    bool doDefault = true;
    // The handler is asked before any file name is made. If it clears doDefault, its location is
    // returned as it stands and no picture is written here.
    DoSaveImage2(Graphic, rpsfHTML, Path, ImagesPrefix, ImageCounter, location, doDefault);
    if (!doDefault) return location;
    return WriteExportImage(Format, Path, Graphic, BackgroundColor, ImagesPrefix, ImageCounter,
                            OverrideFiles);
}

// The default way, taken when DoSaveImage2 leaves the picture to the document.
std::string TCustomRPData::WriteExportImage(int32_t Format, const std::string& Path,
                                            const gui::TGraphic& Graphic,
                                            gui::TColor BackgroundColor,
                                            const std::string& ImagesPrefix, int32_t& ImageCounter,
                                            bool OverrideFiles) {
    return WriteImageFile(Format, Path, Graphic, BackgroundColor, ImagesPrefix, ImageCounter,
                          OverrideFiles);
}

// Saves the picture under a new name and returns how the page refers to it. With Path "out",
// prefix "img/p" and ImageCounter at 0, a JPEG goes to out/img/p1.jpg and the page gets
// img/p1.jpg. No folder is created on the way.
std::string TCustomRPData::WriteImageFile(int32_t Format, const std::string& Path,
                                          const gui::TGraphic& Graphic, gui::TColor BackgroundColor,
                                          const std::string& ImagesPrefix, int32_t& ImageCounter,
                                          bool OverrideFiles) {
    // The extension follows the requested format, not the class of the picture, because the code
    // below converts to that format.
    const std::string name = MakeUniqueFileName(Path, ImagesPrefix, OverrideFiles, ImageCounter,
                                                Format == kFormatJPEG ? ".jpg" : ".bmp");
    // The page names the file from its own folder, so that the page and
    // its pictures can move together and no local folder shows in it.
    const std::string location =
        std::filesystem::path(ImagesPrefix).is_absolute()
            ? name
            : std::filesystem::path(name).lexically_relative(Path).generic_string();
    // A picture that is a JPEG already is saved directly; going through a bitmap would compress it
    // a second time and lose quality.
    if (Format == kFormatJPEG && dynamic_cast<const gui::TJPEGImage*>(&Graphic)) {
        Graphic.SaveToFile(name);
        return location;
    }
    gui::TBitmap bitmap;
    if (dynamic_cast<const gui::TBitmap*>(&Graphic)) {
        bitmap.Assign(Graphic);
    } else {
        // Other pictures are drawn on the background colour.
        bitmap.SetPixelFormat(gui::pf32bit);
        bitmap.SetSize(Graphic.GetWidth(), Graphic.GetHeight());
        gui::TCanvas& canvas = bitmap.Canvas();
        // clNone is no colour to paint with, so white stands in for it.
        canvas.Brush.Color = BackgroundColor == gui::clNone ? gui::clWhite : BackgroundColor;
        canvas.Brush.Style = gui::bsSolid;
        const gui::TRect all{0, 0, Graphic.GetWidth(), Graphic.GetHeight()};
        // Must come before Draw, or it would cover the picture. It shows through wherever the
        // picture is transparent.
        canvas.FillRect(all);
        Graphic.Draw(canvas, all);
    }
    if (Format == kFormatJPEG) {
        gui::TJPEGImage jpeg;
        jpeg.Assign(bitmap);
        jpeg.SaveToFile(name);
    } else {
        bitmap.SaveToFile(name);
    }
    return location;
}

// Counts up from Counter until a name is free and leaves the number used in Counter, so the next
// picture goes on from there. With Counter at 4 and the names for 5 and 6 taken, the name gets 7.
// The file itself is not created here.
std::string TCustomRPData::MakeUniqueFileName(const std::string& Path, const std::string& Prefix,
                                              bool OverrideFiles, int32_t& Counter,
                                              const std::string& Extension) {
    namespace fs = std::filesystem;
    // A prefix with a folder of its own from the root stands alone.
    const std::string base =
        fs::path(Prefix).is_absolute() ? Prefix : (fs::path(Path) / Prefix).string();
    auto taken = [&](const std::string& name) {
        std::error_code error;
        const fs::file_status status = fs::status(name, error);
        // A name whose status cannot be read counts as free, so an unreachable folder ends the
        // search at once instead of using up the numbers.
        if (error || !fs::exists(status)) return false;
        const bool readOnly = (status.permissions() & fs::perms::owner_write) == fs::perms::none;
        // With OverrideFiles an existing file is reused unless it lacks the owner's write
        // permission; such a file is passed over and the next number tried.
        return !OverrideFiles || readOnly;
    };
    std::string name;
    do {
        // Tested before the increment, since overflow of a signed integer is undefined.
        if (Counter == std::numeric_limits<int32_t>::max())
            throw ERichPaneError("Can't make a unique file name");
        ++Counter;
        name = base + std::to_string(Counter) + Extension;
    } while (taken(name));
    return name;
}

// ---- RTF tables ----

void TCustomRPData::MakeRTFTables(TRPColorList& ColorList, TRPIntegerList& ListOverrideCount,
                                  bool Rebuild) {
    // Without Rebuild the tables keep what they hold and only the entries of this document's items
    // are added. With it the fixed colours go in first, so that they take places 0 to 16 each
    // time, whatever the styles contain.
    if (Rebuild) {
        ColorList.Clear();
        ListOverrideCount.Clear();
        // The first is the system window-text colour, written as automatic.
        for (gui::TColor color :
             {gui::TColor(0xFF000008), gui::TColor(0x000000), gui::TColor(0xFF0000),
              gui::TColor(0xFFFF00), gui::TColor(0x00FF00), gui::TColor(0xFF00FF),
              gui::TColor(0x0000FF), gui::TColor(0x00FFFF), gui::TColor(0xFFFFFF),
              gui::TColor(0x800000), gui::TColor(0x808000), gui::TColor(0x008000),
              gui::TColor(0x800080), gui::TColor(0x000080), gui::TColor(0x008080),
              gui::TColor(0x808080), gui::TColor(0xC0C0C0)})
            ColorList.Add(static_cast<int32_t>(color));
        // Without a style the table holds the fixed colours and what the items add.
        if (const TRPStyle* style = GetRPStyle()) {
            const TFontInfos& texts = style->GetTextStyles();
            for (int32_t i = 0; i < texts.Count(); ++i) {
                const TFontInfo& t = *texts.GetItem(i);
                for (gui::TColor color : {t.Color, t.BackColor, t.HoverColor, t.HoverBackColor,
                                          t.UnderlineColor, t.HoverUnderlineColor})
                    ColorList.AddUnique(static_cast<int32_t>(color));
            }
            const TParaInfos& paras = style->GetParaStyles();
            for (int32_t i = 0; i < paras.Count(); ++i) {
                const TParaInfo& p = *paras.GetItem(i);
                // The colour of a border that is not drawn would only take up a place in the
                // table.
                if (p.Border.Style != rpbNone)
                    ColorList.AddUnique(static_cast<int32_t>(p.Border.Color));
                ColorList.AddUnique(static_cast<int32_t>(p.Background.Color));
            }
            const TRPListInfos& lists = style->GetListStyles();
            for (int32_t i = 0; i < lists.Count(); ++i) {
                const TRPListLevelCollection& levels = lists.GetItem(i)->Levels;
                for (int32_t k = 0; k < levels.Count(); ++k) {
                    const TRPListLevel& level = *levels.GetItem(k);
                    // A level may use a font and still have none to find, so the pointer is tested
                    // before its colour is taken.
                    if (level.UsesFont() && level.FindFont())
                        ColorList.AddUnique(static_cast<int32_t>(level.FindFont()->GetColor()));
                }
                // One entry for each list style, levels or not, so that after a rebuild the place
                // of an entry is the number of its list style.
                ListOverrideCount.Add(1);
            }
        }
    }
    // Runs after the styles have been entered, and only items with a negative StyleNo are asked
    // for entries of their own.
    for (int32_t i = 0; i < GetItemCount(); ++i)
        if (GetItem(i)->StyleNo < 0) GetItem(i)->FillRTFTables(ColorList, ListOverrideCount, *this);
}

// ---- string helpers ----

bool ShouldFormatStyleInHTML(const TCustomRPFontInfo& Style) {
    // False in one case only: RTF code that is not HTML code as well. A style with both options,
    // or with neither, is formatted.
    return !(Style.Options.Contains(rpteoRTFCode) && !Style.Options.Contains(rpteoHTMLCode));
}

// Goes through S once and does not search the text it has put in, so a Replacement that contains
// Search is no problem: "a" to "aa" turns "aba" into "aabaa".
void RPReplaceAll(std::string& S, std::string_view Search, std::string_view Replacement) {
    // An empty Search would match without moving on, and the loop would not end.
    if (Search.empty()) return;
    std::string result;
    size_t from = 0;
    for (size_t at = S.find(Search); at != std::string::npos; at = S.find(Search, from)) {
        result.append(S, from, at - from);
        result.append(Replacement);
        from = at + Search.size();
    }
    // Still 0 only if nothing was found, since Search is not empty; S is then left untouched.
    if (from == 0) return;
    result.append(S, from, std::string::npos);
    S = std::move(result);
}

// One character for one, so the length and all other positions stay the same.
void ReplaceNullChars(std::string& S) {
    std::replace(S.begin(), S.end(), '\0', '?');
}

} // namespace richtext
