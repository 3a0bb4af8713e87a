// HTML (horizontal and vertical), XML and JSON exports.
#include <windows.h>
#include <wchar.h>

#include "report/export_escape.h"
#include "report/plain_values.h"
#include "report/report_model.h"
#include "report/writer_formats.h"
#include "settings/language_file.h"
#include "util/product.h"
#include "util/strings.h"

namespace {

// The L"" prefix makes the concatenated literal wide; it is the link target in the HTML header.
const wchar_t kProductWebPage[] = L"" PRODUCT_WEB_ADDRESS;
// Opens every table: the horizontal export's single one and the vertical export's one per item.
const wchar_t kTableStart[] = L"<table border=\"1\" cellpadding=\"5\">";

constexpr int kWhite = 0xFFFFFF;
// Header cells are grey; their titles keep the page's text colour.
constexpr int kHeaderBackColor = 0xE0E0E0;

int AppendColor(StringBuffer* out, int color)
{
    // Six hex digits and the terminator fit in 8.
    wchar_t hex[8];
    FormatColorHex(color, hex);
    return out->Append(hex);
}

int AppendEscapedTitle(StringBuffer* out, const wchar_t* title)
{
    return AppendHtmlEscaped(out, title ? title : L"");
}

// " bgcolor=\"RRGGBB\"" for the header cells, or nothing.
int AppendHeaderBackAttribute(StringBuffer* out)
{
    // Built once into a buffer of its own by WriteHtmlTable, and appended directly to the header
    // row by WriteHtmlHeader.
    return out->Append(L" bgcolor=\"") && AppendColor(out, kHeaderBackColor) && out->Append(L"\"");
}

// WrapStyle: font and bold tags around text (and its suffix) as the style asks.
int AppendWrapped(StringBuffer* out, const CellStyle& style, const wchar_t* text, const wchar_t* suffix)
{
    // A font tag opens only for a colour other than -1 or a positive size. Each later append runs
    // only while every earlier one succeeded. Size 3, colour 0x0000FF and bold give "<font
    // size="3" color="#FF0000"><b>text</b></font>", the tags closed in reverse order.
    const bool font = style.textColor != -1 || style.fontSize > 0;
    bool built = true;
    if (font) {
        built = out->Append(L"<font");
        if (built && style.fontSize > 0) {
            wchar_t size[24];
            swprintf(size, 24, L" size=\"%d\"", style.fontSize);
            built = out->Append(size);
        }
        if (built && style.textColor != -1)
            built = out->Append(L" color=\"#") && AppendColor(out, style.textColor) && out->Append(L"\"");
        built = built && out->Append(L">");
    }
    if (built && style.bold)
        built = out->Append(L"<b>");
    built = built && out->Append(text) && out->Append(suffix);
    if (built && style.bold)
        built = out->Append(L"</b>");
    if (built && font)
        built = out->Append(L"</font>");
    return built;
}

// The cell's value as an HTML data cell shows it: escaped, passed to the
// report's hook, "&nbsp;" after an empty text or one that starts with a
// space, wrapped in the cell's style.
int AppendHtmlValue(StringBuffer* out, ReportModel& report, const ReportItem* item, int column,
                    const CellStyle& style)
{
    // The text is escaped into a buffer of its own first, so the blank test sees what the cell
    // will show; "&nbsp;" goes after the whole text, leading space included.
    StringBuffer escaped;
    if (!escaped.Assign(L"") || !AppendHtmlEscaped(&escaped, ExportCellText(report, item, column)))
        return 0;
    const wchar_t* value = escaped.Value();
    const bool blank = value[0] == L'\0' || value[0] == L' ';
    return AppendWrapped(out, style, value, blank ? L"&nbsp;" : L"");
}

CellStyle StyleFor(ReportModel& report, int format, int position, const ReportItem* item)
{
    // Starts from -1 values and lets the model fill them; the ReportModel version below sets only
    // background, text colour and size, and leaves the rest as given here.
    CellStyle style = {-1, -1, -1, 0, nullptr};
    report.CellStyle(format, position, item, &style);
    return style;
}

// "<td bgcolor=#RRGGBB class=\"MARK\" nowrap>": the data cell's start.
int AppendDataCellStart(StringBuffer* out, const ColumnDef& column, const CellStyle& style)
{
    // The bgcolor value is written unquoted; the class names a mark that AppendStyleSheet and
    // AppendLegend also write.
    bool built = out->Append(L"<td bgcolor=#") && AppendColor(out, style.backColor);
    if (built && style.mark)
        built = out->Append(L" class=\"") && out->Append(style.mark) && out->Append(L"\"");
    return built && out->Append(column.noWrap ? L" nowrap>" : L">");
}

// The header row stays in view while the table scrolls; the marks' colours
// hold for a browser that ignores the cells' bgcolor.
int AppendStyleSheet(StringBuffer* out, const HtmlMark* marks, int count)
{
    // The sticky header rule comes first, then one rule per mark giving its background and text
    // colour as #RRGGBB.
    bool built = out->Append(L"<style>th { position: sticky; top: 0; background: #") &&
                 AppendColor(out, kHeaderBackColor) && out->Append(L"; }");
    for (int i = 0; built && i < count; ++i) {
        built = out->Append(L" .") && out->Append(marks[i].mark) && out->Append(L" { background: #") &&
                AppendColor(out, marks[i].backColor) && out->Append(L"; color: #") &&
                AppendColor(out, marks[i].textColor) && out->Append(L"; }");
    }
    return built && out->Append(L"</style>");
}

// The marks in their colours (the style sheet's), each saying what it means;
// no table, so that the export's tables stay one per row or one in all.
int AppendLegend(StringBuffer* out, const HtmlMark* marks, int count)
{
    // No marks, no paragraph: the header then gets nothing from here.
    if (count == 0)
        return 1;
    bool built = out->Append(L"<p class=\"legend\">");
    for (int i = 0; built && i < count; ++i) {
        // A space separates the spans; only the meaning is escaped, while the mark goes out as
        // given, as it does in the style sheet.
        built = out->Append(i ? L" <span class=\"" : L"<span class=\"") && out->Append(marks[i].mark) &&
                out->Append(L"\">") && AppendHtmlEscaped(out, marks[i].meaning) && out->Append(L"</span>");
    }
    return built && out->Append(L"</p>\r\n");
}

// "key":"value"; in plain values a number or literal stands bare and an
// empty cell is null.
int AppendJsonPair(StringBuffer* out, ReportModel& report, const ReportItem* item, int column)
{
    // The key is the column's title text, escaped like any JSON string.
    const wchar_t* key = report.Column(column).titleText;
    if (!out->Append(L"\"") || !AppendJsonEscaped(out, key) || !out->Append(L"\":"))
        return 0;
    if (!report.plainValues) {
        // Without plain values every value is a quoted string, numbers included.
        return out->Append(L"\"") && AppendJsonEscaped(out, ExportCellText(report, item, column)) &&
               out->Append(L"\"");
    }
    // The plain text may sit in work buffer 0; it is appended before anything else uses that
    // buffer.
    const PlainCell cell = PlainCellOf(report, item, column, report.WorkBuffer(0));
    if (cell.empty)
        return out->Append(L"null");
    if (!cell.quoted)
        return out->Append(cell.text);
    return out->Append(L"\"") && AppendJsonEscaped(out, cell.text) && out->Append(L"\"");
}

void RootTagName(ReportModel& report, wchar_t* tag)
{
    // The untranslated title, so the root tag does not change with the language; header and footer
    // both call this, so their tags match.
    XmlTagName(report.UntranslatedTitle(), tag, kXmlTagChars);
}

} // namespace

// ---- Item writers -------------------------------------------------------------

int WriteHtmlRow(ReportModel& report, ExportOutput& file, const ReportItem* item)
{
    // One row per item; the style is looked up by export position p, the cell text by the column
    // that position shows.
    StringBuffer row(kLineBufferStep);
    bool built = row.Assign(L"<tr>");
    for (int p = 0; built && p < report.ExportColumnCount(); ++p) {
        const int column = report.ExportColumn(p);
        const CellStyle style = StyleFor(report, kFormatHtmlHorizontal, p, item);
        built = AppendDataCellStart(&row, report.Column(column), style) &&
                AppendHtmlValue(&row, report, item, column, style);
    }
    built = built && row.Append(L"\r\n");
    return WriteBuiltText(report, file, row, built);
}

int WriteHtmlTable(ReportModel& report, ExportOutput& file, const ReportItem* item)
{
    StringBuffer headerBack;
    // A failure here is handed on as an unbuilt text.
    if (!headerBack.Assign(L"") || !AppendHeaderBackAttribute(&headerBack))
        return WriteBuiltText(report, file, headerBack, false);

    StringBuffer table(kLineBufferStep);
    // Each row is built apart: appending measures the text it extends.
    StringBuffer row;
    bool built = table.Assign(kTableStart) && table.Append(L"\r\n");
    for (int p = 0; built && p < report.ExportColumnCount(); ++p) {
        const int column = report.ExportColumn(p);
        const CellStyle style = StyleFor(report, kFormatHtmlVertical, p, item);
        // Each line of the table holds one column: the grey title cell, then the value cell styled
        // as in the horizontal format.
        built = row.Assign(L"<tr><td") && row.Append(headerBack.Value()) && row.Append(L" nowrap><b>");
        built = built && AppendEscapedTitle(&row, report.Column(column).titleText);
        built = built && row.Append(L"</b>") && AppendDataCellStart(&row, report.Column(column), style) &&
                AppendHtmlValue(&row, report, item, column, style) && row.Append(L"\r\n") &&
                table.Append(row.Value(), row.Length());
    }
    built = built && table.Append(L"</table><p>\r\n");
    return WriteBuiltText(report, file, table, built);
}

int WriteXmlItem(ReportModel& report, ExportOutput& file, const ReportItem* item)
{
    // Character references keep a single-byte file lossless and true to the
    // ISO-8859-1 its declaration names.
    const bool asciiOnly = !report.WideOutput();
    StringBuffer text(kLineBufferStep);
    bool built = text.Assign(L"<item>\r\n");
    wchar_t tag[kXmlTagChars];
    for (int p = 0; built && p < report.ExportColumnCount(); ++p) {
        const int column = report.ExportColumn(p);
        // The tag comes from the untranslated title, reduced by XmlTagName, and both opens and
        // closes the element.
        XmlTagName(report.Column(column).untranslatedTitle, tag, kXmlTagChars);
        built = text.Append(L"<") && text.Append(tag) && text.Append(L">") &&
                AppendXmlEscaped(&text, ExportCellText(report, item, column), asciiOnly) &&
                text.Append(L"</") && text.Append(tag) && text.Append(L">\r\n");
    }
    built = built && text.Append(L"</item>\r\n");
    return WriteBuiltText(report, file, text, built);
}

int WriteJsonItem(ReportModel& report, ExportOutput& file, const ReportItem* item, bool firstObject)
{
    StringBuffer text(kLineBufferStep);
    // The comma goes before every object but the first, so the second item starts ",\r\n{" and the
    // array never ends on a comma.
    bool built = text.Assign(firstObject ? L"\r\n{\r\n" : L",\r\n{\r\n");
    for (int p = 0; built && p < report.ExportColumnCount(); ++p) {
        const int column = report.ExportColumn(p);
        // Pairs are separated by ",\r\n", not terminated by it.
        if (p > 0)
            built = text.Append(L",\r\n");
        built = built && AppendJsonPair(&text, report, item, column);
    }
    built = built && text.Append(L"\r\n}\r\n");
    return WriteBuiltText(report, file, text, built);
}

// ---- ReportModel: the markup operations ------------------------------------------

void ReportModel::CellStyle(int, int, const ReportItem*, struct CellStyle* style)
{
    // The base style is a white background with no text colour and no size; bold and mark stay as
    // the caller set them.
    style->backColor = kWhite;
    style->textColor = -1;
    style->fontSize = -1;
}

int ReportModel::WriteHtmlHeader(ExportOutput& file, int format)
{
    StringBuffer text(kLineBufferStep);
    bool built = text.Assign(L"<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 3.2 Final//EN\">\r\n<html><head>");
    const wchar_t* charset = TranslationCharset();
    // The meta tag is written only for a non-empty charset, escaped like the titles.
    if (built && charset && charset[0]) {
        built = text.Append(L"<meta http-equiv='content-type' content='text/html;charset=") &&
                AppendEscapedTitle(&text, charset) && text.Append(L"'>");
    }
    // The same marks fill both the style sheet here and the legend below.
    HtmlMark marks[kMaxHtmlMarks];
    const int markCount = HtmlMarks(marks);
    built = built && text.Append(L"<title>") && AppendEscapedTitle(&text, Title()) && text.Append(L"</title>") &&
            AppendStyleSheet(&text, marks, markCount) && text.Append(L"</head>\r\n<body>\r\n");
    if (built && IsRightToLeft())
        built = text.Append(L"<table dir=\"rtl\"><tr><td>\r\n");
    built = built && text.Append(L" <h3>") && AppendEscapedTitle(&text, Title()) && text.Append(L"</h3>\r\n");

    built = built && text.Append(L"<br><h4>") && AppendEscapedTitle(&text, CreatedByText()) &&
            text.Append(L" <a href=\"") && text.Append(kProductWebPage) && text.Append(L"\" target=\"newwin\">") &&
            AppendEscapedTitle(&text, ProductName()) && text.Append(L"</a></h4><p>") &&
            AppendLegend(&text, marks, markCount);

    // Only the horizontal format has a header row; the vertical one writes the titles into each
    // item's own table.
    if (built && format == kFormatHtmlHorizontal) {
        built = text.Append(kTableStart) && text.Append(L"<tr") && AppendHeaderBackAttribute(&text) &&
                text.Append(L">\r\n");
        for (int p = 0; built && p < ExportColumnCount(); ++p) {
            const ColumnDef& column = Column(ExportColumn(p));
            built = text.Append(L"<th");
            // A width attribute is written only when the column has an HTML width text.
            if (built && column.htmlWidth[0])
                built = text.Append(L" width=\"") && text.Append(column.htmlWidth) && text.Append(L"\"");
            built = built && text.Append(L">");
            built = built && AppendEscapedTitle(&text, column.titleText);
            built = built && text.Append(L"\r\n");
        }
    }
    return WriteBuiltText(*this, file, text, built);
}

int ReportModel::WriteHtmlFooter(ExportOutput& file, int format)
{
    StringBuffer text;
    // The horizontal format closes its single table here; each vertical table was closed as it was
    // written.
    bool built = text.Assign(format == kFormatHtmlHorizontal ? L"</table>\r\n" : L"");
    if (built && IsRightToLeft())
        built = text.Append(L"</table>");
    built = built && text.Append(L"\r\n</body></html>");
    return WriteBuiltText(*this, file, text, built);
}

int ReportModel::WriteXmlHeader(ExportOutput& file)
{
    wchar_t tag[kXmlTagChars];
    RootTagName(*this, tag);
    StringBuffer text;
    // A single-byte file declares ISO-8859-1, which matches the character references WriteXmlItem
    // then uses for anything above U+007F.
    const bool built = text.Assign(WideOutput() ? L"<?xml version=\"1.0\" ?>\r\n"
                                                : L"<?xml version=\"1.0\" encoding=\"ISO-8859-1\" ?>\r\n") &&
                       text.Append(L"<") && text.Append(tag) && text.Append(L">\r\n");
    return WriteBuiltText(*this, file, text, built);
}

int ReportModel::WriteXmlFooter(ExportOutput& file)
{
    wchar_t tag[kXmlTagChars];
    RootTagName(*this, tag);
    StringBuffer text;
    const bool built = text.Assign(L"</") && text.Append(tag) && text.Append(L">\r\n");
    return WriteBuiltText(*this, file, text, built);
}

int ReportModel::WriteJsonHeader(ExportOutput& file, int format)
{
    // Other formats get no brackets and succeed; jsonObjectWritten_ is cleared each time an array
    // is opened.
    if (format != kFormatJson)
        return 1;
    jsonObjectWritten_ = false;
    return WriteText(file, L"[\r\n");
}

int ReportModel::WriteJsonFooter(ExportOutput& file, int format)
{
    if (format != kFormatJson)
        return 1;
    // Closes the array opened by WriteJsonHeader, and only for the same format.
    return WriteText(file, L"\r\n]\r\n");
}
