// The export loops, the output encoding and the plain-text formats.
#include <windows.h>
#include <wchar.h>

#include "report/export_escape.h"
#include "report/export_output.h"
#include "report/report_view.h"
#include "report/writer_formats.h"
#include "util/errors.h"

namespace {

constexpr int kRuleLength = 50;
constexpr int kTextTitleWidth = 18;

// One line of the export columns: each cell (or title) in its field form,
// `separator` between cells, `terminator` after each cell.
template <typename AppendField>
int WriteDelimited(ReportView& report, ExportOutput& file, const wchar_t* separator, const wchar_t* terminator,
                   AppendField appendField)
{
    StringBuffer line(kLineBufferStep);
    bool built = line.Assign(L"");
    for (int p = 0; built && p < report.ExportColumnCount(); ++p) {
        if (p > 0)
            built = line.Append(separator);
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
int WriteHeaders(ReportView& report, ExportOutput& file, int format)
{
    int ok = report.WriteJsonHeader(file, format);
    if (format == kFormatHtmlHorizontal || format == kFormatHtmlVertical)
        ok = report.WriteHtmlHeader(file, format) && ok;
    if (format == kFormatXml)
        ok = report.WriteXmlHeader(file) && ok;
    if ((format == kFormatTabDelimited || format == kFormatCommaDelimited) && report.exportHeaderLine)
        ok = WriteTitleLine(report, file, format) && ok;
    return ok;
}

int WriteFooters(ReportView& report, ExportOutput& file, int format)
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
        if (!ok && !code_)
            code_ = FailureCode();
    }
    DWORD Code() const { return code_; }

private:
    DWORD code_ = 0;
};

} // namespace

// ---- Shared pieces of the item writers ------------------------------------

const wchar_t* ExportCellText(ReportView& report, const ReportItem* item, int column)
{
    wchar_t* buffer = report.WorkBuffer(0);
    if (!buffer)
        return L"";
    buffer[0] = L'\0';
    const wchar_t* text = item->CellText(column, buffer);
    return text ? text : L"";
}

int WriteBuiltText(ReportView& report, ExportOutput& file, const StringBuffer& text, bool built)
{
    if (!built) {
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

int WriteTextBlock(ReportView& report, ExportOutput& file, const ReportItem* item)
{
    StringBuffer block(kLineBufferStep);
    bool built = block.Assign(L"") && AppendRule(&block) && block.Append(L"\r\n");
    for (int p = 0; built && p < report.ExportColumnCount(); ++p) {
        const int column = report.ExportColumn(p);
        built = AppendPadded(&block, report.Column(column).titleText, kTextTitleWidth) && block.Append(L": ") &&
                block.Append(ExportCellText(report, item, column)) && block.Append(L"\r\n");
    }
    built = built && AppendRule(&block) && block.Append(L"\r\n\r\n");
    return WriteBuiltText(report, file, block, built);
}

int WriteTabLine(ReportView& report, ExportOutput& file, const ReportItem* item)
{
    return WriteDelimited(report, file, L"", L"\t", [&](StringBuffer* line, int column) {
        return line->Append(ExportCellText(report, item, column));
    });
}

int WriteTabularLine(ReportView& report, ExportOutput& file, const ReportItem* item)
{
    return WriteDelimited(report, file, L"", L"", [&](StringBuffer* line, int column) {
        return AppendTabularField(line, ExportCellText(report, item, column), report.Column(column).tabularWidth);
    });
}

int WriteCommaLine(ReportView& report, ExportOutput& file, const ReportItem* item)
{
    return WriteDelimited(report, file, L",", L"", [&](StringBuffer* line, int column) {
        return AppendCsvField(line, ExportCellText(report, item, column));
    });
}

int WriteTitleLine(ReportView& report, ExportOutput& file, int format)
{
    if (format == kFormatTabDelimited) {
        return WriteDelimited(report, file, L"", L"\t", [&](StringBuffer* line, int column) {
            const wchar_t* title = report.Column(column).titleText;
            return line->Append(title ? title : L"");
        });
    }
    return WriteDelimited(report, file, L",", L"", [&](StringBuffer* line, int column) {
        return AppendCsvField(line, report.Column(column).titleText);
    });
}

// ---- ReportView: encoding, text output, dispatch and the loops -------------

void ReportView::ChooseEncoding(int format)
{
    const ExportEncoding encoding = ChooseExportEncoding(saveFileEncoding_, format);
    wideOutput_ = encoding.wide;
    utf8Output_ = encoding.utf8;
}

int ReportView::WriteText(ExportOutput& file, const wchar_t* text)
{
    return file.WriteText({wideOutput_, utf8Output_}, text);
}

int ReportView::WriteItem(ExportOutput& file, const ReportItem* item, int format)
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
        const bool first = !jsonObjectWritten_;
        jsonObjectWritten_ = true;
        return WriteJsonItem(*this, file, item, first);
    }
    default:
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
}

// A write that fails anywhere, the byte-order mark, a header, an item or a
// footer, fails the export: a file that lacks any of them is not the file
// that was asked for. The items stop at the first failure; the footers are
// still tried.
int ReportView::SaveToFile(const wchar_t* path, int format, bool noBom, bool selectedOnly)
{
    ChooseEncoding(format);
    BuildExportColumns();

    ExportOutput output;
    if (!output.Open(path))
        return 0;
    ExportOutput& file = output;
    WriteFailure failure;
    if (!noBom)
        failure.Note(file.WriteByteOrderMark({wideOutput_, utf8Output_}));

    HCURSOR previousCursor = SetCursor(LoadCursorW(nullptr, IDC_WAIT));
    failure.Note(WriteHeaders(*this, file, format));

    const int rowCount = selectedOnly ? 0 : RowCount();
    int row = -1;
    while (!failure.Code()) {
        if (selectedOnly) {
            if (!listView_)
                break;
            row = static_cast<int>(SendMessageW(listView_, LVM_GETNEXTITEM, static_cast<WPARAM>(row),
                                                MAKELPARAM(LVNI_SELECTED, 0)));
            if (row < 0)
                break;
        } else if (++row >= rowCount) {
            break;
        }
        ReportItem* item = nullptr;
        if (!RowItem(row, &item) || !item || !RowExported(item, row))
            continue;
        failure.Note(WriteItem(file, item, format));
    }

    failure.Note(WriteFooters(*this, file, format));
    failure.Note(file.Flush());
    output.Close();
    SetCursor(previousCursor);
    if (failure.Code()) {
        SetLastError(failure.Code());
        return 0;
    }
    return 1;
}

int ReportView::SaveAllItems(const wchar_t* path, int format)
{
    ChooseEncoding(format);
    BuildExportColumns();

    ExportOutput output;
    if (!output.Open(path)) {
        ShowErrorBox(nullptr, GetLastError());
        return 0;
    }
    ExportOutput& file = output;
    WriteFailure failure;
    failure.Note(file.WriteByteOrderMark({wideOutput_, utf8Output_}));

    HCURSOR previousCursor = SetCursor(LoadCursorW(nullptr, IDC_WAIT));
    failure.Note(WriteHeaders(*this, file, format));

    const int count = ItemCount();
    for (int i = 0; i < count && !failure.Code(); ++i) {
        ReportItem* item = ItemAt(i);
        if (item && IsItemExported(item))
            failure.Note(WriteItem(file, item, format));
    }

    failure.Note(WriteFooters(*this, file, format));
    failure.Note(file.Flush());
    output.Close();
    SetCursor(previousCursor);
    if (failure.Code()) {
        ShowErrorBox(nullptr, failure.Code());
        SetLastError(failure.Code());
        return 0;
    }
    return 1;
}
