/*
 * Converts documents to and from RTF by running LibreOffice's soffice without a window.
 * ListConverters describes the formats of the two tables, and Convert takes one of these
 * descriptions back, copies the source into a work folder, runs the program there and copies the
 * result to the target. An empty program path disables both. The profile folder is made at the
 * first conversion and kept for later ones.
 */
#include "richtext/interchange/RPLibreOfficeBackend.h"

#include "platform/rtl/ChildProcess.h"
#include "platform/rtl/SysUtils.h"

#include <cctype>
#include <filesystem>

namespace richtext {

namespace fs = std::filesystem;

namespace {

struct Format {
    const char* Name;
    const char* Extensions; // separated by blanks
    const char* Filter;     // the --convert-to argument of an export
    bool IsHTML;
};

// Imports need no filter text, because Convert asks for "rtf" whatever the source format is.
constexpr Format kImports[] = {
    {"OpenDocument Text", "odt", "", false},
    {"Microsoft Word 97-2003", "doc", "", false},
    {"Microsoft Word 2007-365", "docx", "", false},
    {"HTML Document", "htm html", "", true},
};

// The part before the colon is also the extension of the file soffice writes, and Convert relies
// on that to find it.
constexpr Format kExports[] = {
    {"OpenDocument Text", "odt", "odt:writer8", false},
    {"Microsoft Word 97-2003", "doc", "doc:MS Word 97", false},
    {"Microsoft Word 2007-365", "docx", "docx:MS Word 2007 XML", false},
    {"HTML Document", "html", "html:HTML (StarWriter)", true},
    {"PDF", "pdf", "pdf:writer_pdf_Export", false},
};

// "*.htm;*.html" from "htm html".
std::string Masks(std::string_view extensions) {
    std::string masks;
    size_t start = 0;
    while (start < extensions.size()) {
        size_t end = extensions.find(' ', start);
        if (end == std::string_view::npos) end = extensions.size();
        // Skips the empty piece that two blanks in a row would give.
        if (end > start)
            masks +=
                (masks.empty() ? "*." : ";*.") + std::string(extensions.substr(start, end - start));
        start = end + 1;
    }
    return masks;
}

// The folder as a file URL, as soffice takes its profile.
std::string FileURL(const std::string& folder) {
    std::string url = "file://";
    for (char c : folder) {
        // Works on unsigned bytes, as isalnum requires. Each byte outside the plain set is escaped
        // by itself, so a blank becomes %20 and a UTF-8 letter of two bytes becomes two escapes.
        const auto b = static_cast<uint8_t>(c);
        if (std::isalnum(b) || std::string_view("/-_.~").find(c) != std::string_view::npos)
            url += c;
        else
            url += "%" + rtl::IntToHex(b, 2);
    }
    return url;
}

} // namespace

TRPLibreOfficeBackend::TRPLibreOfficeBackend(std::string Program)
    : program_(Program.empty() ? rtl::FindProgram("soffice") : rtl::FindProgram(Program)) {}

void TRPLibreOfficeBackend::ListConverters(TRPConverterDirection Direction,
                                           TRPOfficeCnvList& List) {
    if (program_.empty()) return;
    auto add = [&](const Format& format) {
        auto info = std::make_unique<TRPOfficeConverterInfo>();
        info->Name = format.Name;
        info->Path = program_;
        info->Filter = Masks(format.Extensions);
        info->Format = format.Filter;
        info->IsHTML = format.IsHTML;
        List.Add(std::move(info));
    };
    if (Direction == rpcdImport)
        for (const Format& format : kImports)
            add(format);
    else
        for (const Format& format : kExports)
            add(format);
}

// Returns 0 for success, otherwise the code of the step that failed. Target is touched only after
// soffice has produced a file.
uint16_t TRPLibreOfficeBackend::Convert(TRPConverterDirection Direction,
                                        const TRPOfficeConverterInfo& Converter,
                                        const std::string& Source, const std::string& Target) {
    if (program_.empty()) return rpcnvCannotStart;
    // A profile of its own keeps the run apart from an office the user has open, which would
    // otherwise hold the profile or take over the request.
    if (!profile_) profile_ = std::make_unique<rtl::TTempFolder>("qvsoffice-profile");
    const rtl::TTempFolder work("qvsoffice");
    // Files of its own names: soffice names its output after its input.
    const bool import = Direction == rpcdImport;
    // An import keeps the source's extension in lower case, while an export always starts from
    // RTF. "Report.DOCX" is thus copied to document.docx and comes out as document.rtf.
    std::string inputExtension = rtl::LowerCase(fs::path(Source).extension().string());
    if (!import) inputExtension = ".rtf";
    const fs::path input = fs::path(work.Path()) / ("document" + inputExtension);
    const std::string outputFormat = import ? "rtf" : Converter.Format;
    // Cuts the format at the colon, so "pdf:writer_pdf_Export" gives document.pdf; without a colon
    // the whole text is the extension.
    const fs::path output =
        fs::path(work.Path()) / ("document." + outputFormat.substr(0, outputFormat.find(':')));
    std::error_code error;
    fs::copy_file(Source, input, error);
    if (error) return rpcnvFileError;
    std::vector<std::string> arguments = {"-env:UserInstallation=" + FileURL(profile_->Path()),
                                          "--headless", "--norestore"};
    // HTML opens in the word processor, not in the web editor.
    if (import && Converter.IsHTML) arguments.push_back("--infilter=HTML (StarWriter)");
    arguments.insert(arguments.end(),
                     {"--convert-to", outputFormat, "--outdir", work.Path(), input.string()});
    const rtl::TChildProcessResult run = rtl::RunChildProcess(program_, arguments, TimeoutMs);
    if (!run.Started) return rpcnvCannotStart;
    // The existence of the output file decides whether the conversion worked; of the run itself
    // only the start is checked.
    if (!fs::is_regular_file(output, error)) return rpcnvFailed;
    fs::copy_file(output, Target, fs::copy_options::overwrite_existing, error);
    return error ? rpcnvFileError : 0;
}

} // namespace richtext
