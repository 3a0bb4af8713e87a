// The export loops, the output encoding and the plain-text formats.
#include <windows.h>
#include <wchar.h>

#include "report/export_escape.h"
#include "report/export_output.h"
#include "report/plain_values.h"
#include "report/report_model.h"
#include "report/writer_formats.h"

namespace {

constexpr int kRuleLength = 50;
// Titles in the text block are padded to this width so the values line up.
constexpr int kTextTitleWidth = 18;

// One line of the export columns: each cell (or title) in its field form,
// `separator` between cells, `terminator` after each cell.
template <typename AppendField>
int WriteDelimited(ReportModel& report, ExportOutput& file, const wchar_t* separator, const wchar_t* terminator,
                   AppendField appendField)
{
    // The whole line is built before any write. Once an append fails, built is false, the later
    // appends are skipped, and WriteBuiltText writes nothing.
    StringBuffer line(kLineBufferStep);
    bool built = line.Assign(L"");
    for (int p = 0; built && p < report.ExportColumnCount(); ++p) {
        if (p > 0)
            built = line.Append(separator);
        // Example: with three columns, separator "," and terminator "" give "a,b,c". The tab
        // format uses an empty separator and a tab terminator, so every cell, the last included,
        // is followed by a tab.
        built = built && appendField(&line, report.ExportColumn(p)) && line.Append(terminator);
    }
    built = built && line.Append(L"\r\n");
    return WriteBuiltText(report, file, line, built);
}

// The last error of a failed write; never 0, which would read as success.
DWORD FailureCode()
{
    const DWORD code = GetLastError();
    return code ? code : ERROR_WRITE_FAULT;
}

// Headers and footers: 0 when a write failed.
int WriteHeaders(ReportModel& report, ExportOutput& file, int format)
{
    // WriteJsonHeader is called for every format, with the format passed in. Each later header is
    // still tried after a failure, and folding "&& ok" makes any single failure return 0.
    int ok = report.WriteJsonHeader(file, format);
    if (format == kFormatHtmlHorizontal || format == kFormatHtmlVertical)
        ok = report.WriteHtmlHeader(file, format) && ok;
    if (format == kFormatXml)
        ok = report.WriteXmlHeader(file) && ok;
    if ((format == kFormatTabDelimited || format == kFormatCommaDelimited) && report.exportHeaderLine)
        ok = WriteTitleLine(report, file, format) && ok;
    return ok;
}

int WriteFooters(ReportModel& report, ExportOutput& file, int format)
{
    int ok = 1;
    if (format == kFormatHtmlHorizontal || format == kFormatHtmlVertical)
        ok = report.WriteHtmlFooter(file, format);
    if (format == kFormatXml)
        ok = report.WriteXmlFooter(file);
    return report.WriteJsonFooter(file, format) && ok;
}

// Keeps the code of the first failed write of an export.
class WriteFailure {
public:
    void Note(int ok)
    {
        // Only the first failure's code is kept; later failures never overwrite it.
        if (!ok && !code_)
            code_ = FailureCode();
    }
    DWORD Code() const { return code_; }

private:
    DWORD code_ = 0;
};

} // namespace

// ---- Shared pieces of the item writers ------------------------------------

const wchar_t* ExportCellText(ReportModel& report, const ReportItem* item, int column)
{
    // A missing work buffer yields an empty string so that callers never receive null.
    wchar_t* buffer = report.WorkBuffer(0);
    if (!buffer)
        return L"";
    if (report.plainValues)
        return PlainCellOf(report, item, column, buffer).text;
    return report.CellText(item, column, buffer);
}

int WriteBuiltText(ReportModel& report, ExportOutput& file, const StringBuffer& text, bool built)
{
    if (!built) {
        // Setting the code lets WriteFailure read it through GetLastError.
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return 0;
    }
    return report.WriteText(file, text.Value());
}

int AppendRule(StringBuffer* out)
{
    wchar_t rule[kRuleLength + 1];
    for (int i = 0; i < kRuleLength; ++i)
        rule[i] = L'=';
    rule[kRuleLength] = L'\0';
    return out->Append(rule);
}

// ---- Plain-text formats -----------------------------------------------------

int WriteTextBlock(ReportModel& report, ExportOutput& file, const ReportItem* item)
{
    StringBuffer block(kLineBufferStep);
    bool built = block.Assign(L"") && AppendRule(&block) && block.Append(L"\r\n");
    // Each column gives one line: the title padded to kTextTitleWidth, ": " and the value. Rules
    // enclose the block, and a blank line follows it.
    for (int p = 0; built && p < report.ExportColumnCount(); ++p) {
        const int column = report.ExportColumn(p);
        built = AppendPadded(&block, report.Column(column).titleText, kTextTitleWidth) && block.Append(L": ") &&
                block.Append(ExportCellText(report, item, column)) && block.Append(L"\r\n");
    }
    built = built && AppendRule(&block) && block.Append(L"\r\n\r\n");
    return WriteBuiltText(report, file, block, built);
}

int WriteTabLine(ReportModel& report, ExportOutput& file, const ReportItem* item)
{
    return WriteDelimited(report, file, L"", L"\t", [&](StringBuffer* line, int column) {
        return line->Append(ExportCellText(report, item, column));
    });
}

int WriteTabularLine(ReportModel& report, ExportOutput& file, const ReportItem* item)
{
    return WriteDelimited(report, file, L"", L"", [&](StringBuffer* line, int column) {
        return AppendTabularField(line, ExportCellText(report, item, column), report.Column(column).tabularWidth);
    });
}

int WriteCommaLine(ReportModel& report, ExportOutput& file, const ReportItem* item)
{
    return WriteDelimited(report, file, L",", L"", [&](StringBuffer* line, int column) {
        return AppendCsvField(line, ExportCellText(report, item, column));
    });
}

int WriteTitleLine(ReportModel& report, ExportOutput& file, int format)
{
    if (format == kFormatTabDelimited) {
        return WriteDelimited(report, file, L"", L"\t", [&](StringBuffer* line, int column) {
            const wchar_t* title = report.Column(column).titleText;
            // A null title is written as empty.
            return line->Append(title ? title : L"");
        });
    }
    return WriteDelimited(report, file, L",", L"", [&](StringBuffer* line, int column) {
        return AppendCsvField(line, report.Column(column).titleText);
    });
}

// ---- ReportModel: encoding, text output, dispatch and the loops -------------

void ReportModel::ChooseEncoding(int format)
{
    const ExportEncoding encoding = ChooseExportEncoding(saveFileEncoding_, format);
    wideOutput_ = encoding.wide;
    utf8Output_ = encoding.utf8;
    markOutput_ = encoding.mark;
}

int ReportModel::WriteText(ExportOutput& file, const wchar_t* text)
{
    return file.WriteText({wideOutput_, utf8Output_}, text);
}

int ReportModel::WriteItem(ExportOutput& file, const ReportItem* item, int format)
{
    switch (format) {
    case kFormatText:
        return WriteTextBlock(*this, file, item);
    case kFormatTabDelimited:
        return WriteTabLine(*this, file, item);
    case kFormatTabular:
        return WriteTabularLine(*this, file, item);
    case kFormatCommaDelimited:
        return WriteCommaLine(*this, file, item);
    case kFormatHtmlHorizontal:
        return WriteHtmlRow(*this, file, item);
    case kFormatHtmlVertical:
        return WriteHtmlTable(*this, file, item);
    case kFormatXml:
        return WriteXmlItem(*this, file, item);
    case kFormatJson: {
        // The flag is set before the write, so first is true only for the first JSON item since
        // jsonObjectWritten_ was last cleared.
        const bool first = !jsonObjectWritten_;
        jsonObjectWritten_ = true;
        return WriteJsonItem(*this, file, item, first);
    }
    default:
        // An unknown format fails like a write, so WriteFailure records this code.
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
}

// A write that fails anywhere, the byte-order mark, a header, an item or a
// footer, fails the export: a file that lacks any of them is not the file
// that was asked for. The items stop at the first failure; the footers are
// still tried.
int ReportModel::WriteItems(const wchar_t* path, int format, bool noBom, ExportItems& items)
{
    // The encoding and the export columns are set before opening, because every write below
    // depends on them.
    ChooseEncoding(format);
    BuildExportColumns();

    ExportOutput output;
    if (!output.Open(path))
        return 0;
    ExportOutput& file = output;
    WriteFailure failure;
    if (!noBom)
        failure.Note(file.WriteByteOrderMark({wideOutput_, utf8Output_, markOutput_}));
    failure.Note(WriteHeaders(*this, file, format));
    // The loop ends at the first recorded failure, since Code is then nonzero.
    while (!failure.Code()) {
        const ReportItem* item = items.Next();
        if (!item)
            break;
        failure.Note(WriteItem(file, item, format));
    }
    failure.Note(WriteFooters(*this, file, format));
    // A failed flush fails the export like any other write.
    failure.Note(file.Flush());
    output.Close();
    if (failure.Code()) {
        // The caller sees the first failure's code rather than any later one.
        SetLastError(failure.Code());
        return 0;
    }
    return 1;
}

namespace {

// The stored items that pass the view filters, in array order.
class ShownItems : public ExportItems {
public:
    explicit ShownItems(ReportModel& report) : report_(report) {}
    const ReportItem* Next() override
    {
        while (next_ < report_.ItemCount()) {
            const ReportItem* item = report_.ItemAt(next_++);
            if (item && report_.ItemShown(item, 0))
                return item;
        }
        return nullptr;
    }

private:
    ReportModel& report_;
    int next_ = 0;
};

}  // namespace

// Exports every stored item that passes the view filters, in array order rather than list row
// order.
int ReportModel::SaveAllItems(const wchar_t* path, int format, bool noBom)
{
    ShownItems items(*this);
    return WriteItems(path, format, noBom, items);
}
