// Persisting the column layout and the sort key in the settings file.
#include "report/report_model.h"

#include "settings/config_store.h"
#include "util/dpi.h"

void ReportModel::LoadSaveColumns(ConfigStore& store)
{
    const int bytes = columnState_.count * static_cast<int>(sizeof(ColumnEntry));
    if (store.IsSaving()) {
        ReadColumnLayout();
        ColumnState stored = columnState_;
        for (int i = 0; i < stored.count; ++i)
            stored.entries[i].width = static_cast<int16_t>(ScaleFromDpi(stored.entries[i].width, dpi_));
        store.BlobValue(L"Columns", stored.entries, bytes);
        store.IntValue(L"Sort", &primarySortKey_, defaultSortKey);
        return;
    }
    // Read into a copy: a value that names position 0 twice is ignored as a
    // whole, also where no list view would ignore it (command-line export).
    ColumnState loaded = columnState_;
    const int present = store.BlobValue(L"Columns", loaded.entries, bytes);
    store.IntValue(L"Sort", &primarySortKey_, defaultSortKey);
    if (!present || loaded.HasDuplicateFirstPosition())
        return;
    // Widths out of range stay out of range, so the list keeps its own.
    for (int i = 0; i < loaded.count; ++i)
        loaded.entries[i].width = static_cast<int16_t>(ColumnPixelsFromStored(loaded.entries[i].width, dpi_));
    columnState_ = loaded;
    if (display_)
        display_->ApplyColumnLayout(columnState_);
}
