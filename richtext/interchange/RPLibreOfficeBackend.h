// The converters of LibreOffice: when its "soffice" program is installed,
// documents are converted by running it headless (--convert-to) on files
// in a private temporary folder, with a user profile of its own so that a
// LibreOffice already at work is not disturbed. Imported: OpenDocument
// text, Word 97-2003 and 2007-365 documents, HTML; exported: the same and
// PDF. Without the program both lists are empty.
#pragma once

#include "platform/rtl/ChildProcess.h"
#include "richtext/interchange/RPOfficeConverter.h"

#include <memory>

namespace richtext {

class TRPLibreOfficeBackend : public TRPOfficeConverterBackend {
public:
    // Program: the soffice to run; by default the one found in PATH.
    explicit TRPLibreOfficeBackend(std::string Program = {});

    // How long one conversion may take before it is given up.
    int32_t TimeoutMs = 180000;

    void ListConverters(TRPConverterDirection Direction, TRPOfficeCnvList& List) override;
    uint16_t Convert(TRPConverterDirection Direction, const TRPOfficeConverterInfo& Converter,
                     const std::string& Source, const std::string& Target) override;

private:
    std::string program_;
    std::unique_ptr<rtl::TTempFolder> profile_; // made on first use
};

} // namespace richtext
