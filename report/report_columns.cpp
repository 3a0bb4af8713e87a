// Persisting the column layout and the sort key in the settings file.
#include "report/report_view.h"

#include "settings/config_store.h"

void ReportView::LoadSaveColumns(ConfigStore& store)
{
    const int bytes = columnState_.count * static_cast<int>(sizeof(ColumnEntry));
    if (store.IsSaving()) {
        columnState_.ReadFromList();
        store.BlobValue(L"Columns", columnState_.entries, bytes);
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
    columnState_ = loaded;
    columnState_.ApplyToList();
}
