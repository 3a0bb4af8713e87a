// Resource identifiers of Tallowmere. Included by the C++ sources and by
// resources/tallowmere.rc, so it holds nothing but #define lines.
#ifndef TALLOWMERE_RESOURCE_H
#define TALLOWMERE_RESOURCE_H

// The exception report's dialog and controls belong to ui/.
#include "resources/crash_report_ids.h"

// ---- Icons ----------------------------------------------------------------
#define IDI_MAIN                        101  // program, window class, tray, About box
#define IDI_CHANNEL_ENABLED             103  // list row image 0
#define IDI_CHANNEL_DISABLED            104  // list row image 1

// ---- Cursors --------------------------------------------------------------
#define IDCUR_HAND                      103  // links: status bar, About box

// ---- Bitmaps --------------------------------------------------------------
// Toolbar strip: eight 16 x 16 images side by side, 24 bits per pixel, in
// this order. The top-left pixel holds the background (mask) colour, which
// is magenta; no image uses it for anything else. The same strip drawn for
// 24 and 32 pixels serves higher display scaling.
#define IDB_TOOLBAR                     110
#define IDB_TOOLBAR_24                  120
#define IDB_TOOLBAR_32                  121
#define IDB_TOOLBAR_IMAGE_SIZE          16
#define IDB_TOOLBAR_IMAGE_COUNT         8
#define IDB_TOOLBAR_MASK_RGB            0xFF00FF  // red FF, green 00, blue FF
#define TOOLBAR_IMAGE_FIND              0
#define TOOLBAR_IMAGE_SAVE              1
#define TOOLBAR_IMAGE_COPY              2
#define TOOLBAR_IMAGE_PROPERTIES        3
#define TOOLBAR_IMAGE_EXIT              4
#define TOOLBAR_IMAGE_REFRESH           5
#define TOOLBAR_IMAGE_ENABLE            6
#define TOOLBAR_IMAGE_DISABLE           7

// Header sort arrows, 16 x 16, 16 colours. Background 192,192,192 and arrow
// 128,128,128 so LR_LOADMAP3DCOLORS turns them into button face and shadow.
#define IDB_SORT_UP                     133
#define IDB_SORT_DOWN                   134

// ---- Menus ----------------------------------------------------------------
#define IDR_MENU_MAIN                   102
#define IDR_MENU_CONTEXT                104
#define IDR_MENU_TRAY                   116

// ---- Accelerators ---------------------------------------------------------
#define IDR_ACCEL_MAIN                  103

// ---- Dialogs --------------------------------------------------------------
#define IDD_PROPERTIES                  105
#define IDD_MAX_SIZE                    111
#define IDD_ABOUT                       112
#define IDD_QUICK_FILTER                114
#define IDD_DATA_SOURCE                 115
#define IDD_BACKUP_CLEAR                117
#define IDD_ENABLE_DELETES              118
#define IDD_WARN_SPAN                   130
#define IDD_COLUMN_SETTINGS             1096

// Unnumbered dialog controls (labels, lines, the About icon).
#ifndef IDC_STATIC
#define IDC_STATIC                      (-1)
#endif

// ---- Main window children -------------------------------------------------
#define IDC_STATUS_BAR                  257
#define IDC_TOOLBAR                     258
#define IDC_CHANNEL_LIST                259
#define IDC_COMPUTER_LIST               260

// ---- Controls: Properties (105) -------------------------------------------
#define IDC_PROP_VALUE_TEMPLATE         1000  // hidden read-only edit, cloned per row
#define IDC_PROP_LABEL_TEMPLATE         1001  // hidden static, cloned per row

// ---- Controls: Set Channel Maximum File Size (111) ------------------------
#define IDC_MAXSIZE_UNIT                1005
#define IDC_MAXSIZE_EDIT                1006
#define IDC_MAXSIZE_PROMPT              1007

// ---- Controls: About (112) ------------------------------------------------
#define IDC_ABOUT_PRODUCT               1002
#define IDC_ABOUT_LINK                  1004
#define IDC_ABOUT_TRANSLATION_LABEL     1005
#define IDC_ABOUT_TRANSLATOR            1006

// ---- Controls: Quick filter pane (114) ------------------------------------
#define IDC_QF_TEXT                     1035
#define IDC_QF_COLUMNS_MODE             1036
#define IDC_QF_GROUP                    1037
#define IDC_QF_FIND_MODE                1038

// ---- Controls: Choose Data Source (115) -----------------------------------
#define IDC_DS_MODE                     1012
#define IDC_DS_COMPUTER_LABEL           1013
#define IDC_DS_COMPUTER                 1014
#define IDC_DS_USER_LABEL               1015
#define IDC_DS_USER                     1016
#define IDC_DS_PASSWORD                 1017
#define IDC_DS_PASSWORD_LABEL           1018
#define IDC_DS_LIST_LABEL               1100
#define IDC_DS_LIST                     1101
#define IDC_DS_LOAD_FILE                1102

// ---- Controls: Back Up and Clear Selected Channels (117) -----------------
#define IDC_BACKUP_FOLDER               1020
#define IDC_BACKUP_BROWSE               1021
#define IDC_BACKUP_PROMPT               1022
#define IDC_BACKUP_REMOTE_NOTE          1023
// ---- Controls: Enable Selected Channels (118) -----------------------------
// The folder, Browse and the remote note are those of dialog 117.
#define IDC_ENABLE_MESSAGE              1024  // filled in when shown
#define IDC_ENABLE_BACKUP_PROMPT        1025
#define IDC_ENABLE_BACK_UP              1026
#define IDC_ENABLE_ONLY                 1027
#define IDC_WARN_PROMPT                 1060
#define IDC_WARN_DAYS                   1061
#define IDC_WARN_UNIT                   1062

// ---- Controls: Column Settings (1096) -------------------------------------
#define IDC_COLS_INTRO                  1000
#define IDC_COLS_LIST                   1001
#define IDC_COLS_WIDTH_LABEL            1002
#define IDC_COLS_MOVE_UP                1003
#define IDC_COLS_MOVE_DOWN              1004
#define IDC_COLS_WIDTH                  1005
#define IDC_COLS_SHOW                   1006
#define IDC_COLS_HIDE                   1007
#define IDC_COLS_DEFAULT                1008

// ---- Commands: menus, toolbar, accelerators -------------------------------
#define IDM_SAVE_SELECTED               40001
#define IDM_EXIT                        40002
#define IDM_ABOUT                       40003
#define IDM_REFRESH                     40004
#define IDM_SHOW_GRID_LINES             40005
#define IDM_HTML_REPORT_ALL             40006
#define IDM_SELECT_ALL                  40007
#define IDM_COPY_SELECTED               40008
#define IDM_PROPERTIES                  40009
#define IDM_HTML_REPORT_SELECTED        40010
#define IDM_CHOOSE_COLUMNS              40011
#define IDM_AUTO_SIZE_COLUMNS           40012
#define IDM_FIND                        40014
#define IDM_DESELECT_ALL                40015
#define IDM_SHOW_TOOLTIPS               40022
#define IDM_AUTO_SIZE_COLUMNS_HEADERS   40024
#define IDM_MARK_ODD_EVEN_ROWS          40028
#define IDM_ENABLE_CHANNELS             40030
#define IDM_DISABLE_CHANNELS            40031
#define IDM_SHOW_TIME_IN_GMT            40035
#define IDM_CLEAR_CHANNELS              40036
#define IDM_CHOOSE_DATA_SOURCE          40039
#define IDM_SET_MAX_FILE_SIZE           40042
#define IDM_SHOW_ONLY_ENABLED           40043
#define IDM_HIDE_ZERO_EVENTS            40044
#define IDM_USE_QUICK_FILTER            40052
#define IDM_SELECT_FONT                 40057
#define IDM_DEFAULT_FONT                40058
#define IDM_TRAY_ICON                   40059
#define IDM_OPEN_FROM_TRAY              40060
#define IDM_BACKUP_AND_CLEAR            40061
#define IDM_SHOW_ONLY_AT_RISK           40062
#define IDM_WARN_SPAN                   40063
#define IDM_OPEN_BASELINE               40070
#define IDM_CLOSE_BASELINE              40071
#define IDM_SAVE_AS_BASELINE            40072
#define IDM_APPLY_BASELINE              40073
#define IDM_SHOW_NOT_MEETING_BASELINE   40074
#define IDM_RESTART_ELEVATED            40075
#define IDM_SHOW_COMPUTERS_PANE         40080
#define IDM_READ_AGAIN                  40081
#define IDM_READ_FAILED_AGAIN           40082
#define IDM_REMOVE_COMPUTERS            40083
#define IDM_USE_AS_REFERENCE            40084

// Save File Encoding radio group: IDM_ENCODING_FIRST + SaveFileEncoeding.
#define IDM_ENCODING_DEFAULT            45700
#define IDM_ENCODING_ANSI               45701
#define IDM_ENCODING_UTF16              45702
#define IDM_ENCODING_UTF8               45703
#define IDM_ENCODING_FIRST              IDM_ENCODING_DEFAULT
#define IDM_ENCODING_LAST               IDM_ENCODING_UTF8

// Retention/backup modes: IDM_RETENTION_FIRST + mode.
#define IDM_RETENTION_OVERWRITE         45900
#define IDM_RETENTION_ARCHIVE           45901
#define IDM_RETENTION_DO_NOT_OVERWRITE  45902
#define IDM_RETENTION_FIRST             IDM_RETENTION_OVERWRITE
#define IDM_RETENTION_LAST              IDM_RETENTION_DO_NOT_OVERWRITE

// ---- Strings --------------------------------------------------------------
#define IDS_STATUS_ITEMS                4     // "%d item(s)"
#define IDS_STATUS_SELECTED             5     // ", %d Selected"
#define IDS_CREATED_BY                  6
#define IDS_SAVE_TITLE                  7
#define IDS_CHANNELS_TITLE              8
#define IDS_YES                         9
#define IDS_NO                          10
#define IDS_SIZE_KB                     11    // "%s KB"
#define IDS_CONFIRM_CLEAR               12
#define IDS_BACKUP_FAILED               15    // heading of the failed channels' list
#define IDS_BACKUP_BROWSE_TITLE         16
#define IDS_UNKNOWN_COLUMN              17
#define IDS_UNKNOWN_SWITCH              18
#define IDS_MISSING_VALUE               19
#define IDS_BAD_VALUE                   20
#define IDS_NO_PASSWORD                 21
#define IDS_NO_CHANNEL_MATCHES          22
#define IDS_USER_NEEDS_COMPUTER         23    // "%s needs %s": two switches
#define IDS_PASSWORD_TOO_LONG           24
#define IDS_SCAN_PROGRESS               30    // "... %d of %d": channels read, found
#define IDS_CHANGE_PROGRESS             31    // "... %d of %d": channels changed, selected
#define IDS_DAY_UNIT                    40    // "d" of the History column's "D d HH:MM"
#define IDS_STATUS_AT_RISK              41    // ", %d at risk"
#define IDS_COMPUTER_LIST_UNREADABLE    70    // the file of /computers, then "Error N: text"
#define IDS_COMPUTERS_PROGRESS          71    // "... %d of %d ..., %d ...": computers done, named, failed
// Changes of this computer from a program that is not elevated.
#define IDS_NEEDS_ELEVATION             80    // the command line's refusal
#define IDS_ASK_RESTART_ELEVATED        81    // the window's offer after the service refused
// Baselines: a refused file's line, its problems, and the window's texts.
#define IDS_BASELINE_LINE               50    // "%s, line %s": the file and the line number
#define IDS_BASELINE_MALFORMED          51
#define IDS_BASELINE_NO_SECTION         52
#define IDS_BASELINE_UNKNOWN_KEY        53
#define IDS_BASELINE_DUPLICATE_KEY      54
#define IDS_BASELINE_OK                 55    // the Baseline column of a channel that meets it
#define IDS_BASELINE_FILTER             56    // the Open and Save dialogs' filter
#define IDS_CONFIRM_BASELINE            57    // "%s ... %s": channels, changes
#define IDS_BASELINE_MET                58
#define IDS_BASELINE_EXPECTED           59    // "%s (expected: %s)": actual, expected
#define IDS_BASELINE_EMPTY              91    // a baseline file with no section
#define IDS_NOTHING_TO_DO               92
#define IDS_COMPUTER_LIST_EMPTY         93
#define IDS_NO_SAVED_PASSWORD           94
#define IDS_FILE_UNWRITABLE             95
#define IDS_BASELINE_LEFT               96
#define IDS_REQUIRED_MISSING_ONE        97    // the status bar's piece for one
#define IDS_REQUIRED_MISSING_COUNT      98    // ", %d ...": the count
#define IDS_REQUIRED_MISSING_LIST       99
#define IDS_CANNOT_HOLD_DAYS            100
#define IDS_CHECK_AT_RISK_ONE           101
#define IDS_CHECK_AT_RISK_MANY          102
#define IDS_CHECK_DIFFERS_ONE           103
#define IDS_CHECK_DIFFERS_MANY          104
#define IDS_CHECK_SHORT_ONE             105
#define IDS_CHECK_SHORT_MANY            106
#define IDS_CHECK_FAILED_ONE            107
#define IDS_CHECK_FAILED_MANY           108
#define IDS_CHECK_OK                    109
#define IDS_PRTG_AT_RISK                110
#define IDS_PRTG_DIFFERS                111
#define IDS_PRTG_SHORT                  112
#define IDS_PRTG_FAILED                 113
#define IDS_LEGEND_AT_RISK              140
#define IDS_LEGEND_BASELINE_DIFFERS     141
#define IDS_SOURCE_SEVERAL              142
#define IDS_COMPUTER_LIST_NONE          143
#define IDS_COMPUTER_LIST_TOO_LONG      144
#define IDS_COMPUTER_LIST_FILTER        145
#define IDS_ALL_FILES_FILTER            146
#define IDS_LOAD_COMPUTERS_TITLE        147
#define IDS_TITLE_ONE_COMPUTER          148
#define IDS_TITLE_COMPUTERS             149
#define IDS_MAXSIZE_TOO_SMALL           84
#define IDS_MAXSIZE_ROUNDED             85    // "%s ... %s": typed, rounded
#define IDS_BASELINE_SIZE_TOO_SMALL     86    // "%s ... %s": the key and its value
#define IDS_CHANGES_SKIPPED             87    // "%s": how many
#define IDS_ERROR_CAPTION               90    // the caption of a failure's box
// Enabling analytic and debug logs deletes their events: the box's texts.
#define IDS_ENABLE_DELETES_EVENTS       60    // "%s ... %s": events, logs
#define IDS_ENABLE_DELETES_AT_LEAST     61    // "%s ... %s": events (some logs without a count), logs
#define IDS_ENABLE_DELETES_LOGS         62    // "%s": logs, none with a count
#define IDS_ENABLE_BACKUP_FAILED        63    // heading of the failed channels' list

// The usage text: its heading, then one line per switch.
#define IDS_USAGE                       300
#define IDS_USAGE_STEXT                 301
#define IDS_USAGE_STAB                  302
#define IDS_USAGE_STABULAR              303
#define IDS_USAGE_SCOMMA                304
#define IDS_USAGE_SHTML                 305
#define IDS_USAGE_SVERHTML              306
#define IDS_USAGE_SXML                  307
#define IDS_USAGE_SJSON                 308
#define IDS_USAGE_SORT                  309
#define IDS_USAGE_NOSORT                310
#define IDS_USAGE_COLUMNS               311
#define IDS_USAGE_ENCODING              312
#define IDS_USAGE_COMPUTER              313
#define IDS_USAGE_USER                  314
#define IDS_USAGE_ENABLE                315
#define IDS_USAGE_DISABLE               316
#define IDS_USAGE_MAXSIZE               317
#define IDS_USAGE_RETENTION             318
#define IDS_USAGE_CLEAR                 319
#define IDS_USAGE_BACKUPCLEAR           320
#define IDS_USAGE_WHATIF                321
#define IDS_USAGE_NOSAVELOAD            322
#define IDS_USAGE_SAVELANGFILE          323
#define IDS_USAGE_DELETEREGKEY          324
#define IDS_USAGE_HELP                  325
#define IDS_USAGE_ATRISK                326
#define IDS_USAGE_COMPUTERS             330
#define IDS_USAGE_PARALLEL              331
#define IDS_USAGE_PLAN                  332
#define IDS_USAGE_CHECK                 333
#define IDS_USAGE_KEEPDAYS              334
#define IDS_USAGE_BASELINE              327
#define IDS_USAGE_SAVEBASELINE          328
#define IDS_USAGE_PLAIN                 335

// Save As filter descriptions, by export format.
#define IDS_FILTER_TEXT                 501
#define IDS_FILTER_TAB                  502
#define IDS_FILTER_TABULAR              503
#define IDS_FILTER_HTML_HORIZONTAL      504
#define IDS_FILTER_HTML_VERTICAL        505
#define IDS_FILTER_XML                  506
#define IDS_FILTER_COMMA                507
#define IDS_FILTER_JSON                 508

// Channel type names: IDS_CHANNEL_TYPE_FIRST + type (0..3).
#define IDS_CHANNEL_TYPE_ADMIN          700
#define IDS_CHANNEL_TYPE_OPERATIONAL    701
#define IDS_CHANNEL_TYPE_ANALYTIC       702
#define IDS_CHANNEL_TYPE_DEBUG          703
#define IDS_CHANNEL_TYPE_FIRST          IDS_CHANNEL_TYPE_ADMIN

// Channel isolation names: IDS_ISOLATION_FIRST + isolation (0..2).
#define IDS_ISOLATION_APPLICATION       720
#define IDS_ISOLATION_SYSTEM            721
#define IDS_ISOLATION_CUSTOM            722
#define IDS_ISOLATION_FIRST             IDS_ISOLATION_APPLICATION

// Quick filter choices.
#define IDS_QF_ALL_COLUMNS              751
#define IDS_QF_VISIBLE_COLUMNS          752
#define IDS_QF_FIND_STRING              761
#define IDS_QF_FIND_WORDS               762
#define IDS_QF_FIND_STRINGS             763

// Data source choices.
#define IDS_SOURCE_LOCAL                901
#define IDS_SOURCE_REMOTE               902

// Column titles (numbered by title, not by column).
#define IDS_COL_CHANNEL_NAME            1001
#define IDS_COL_PUBLISHER               1002
#define IDS_COL_FILENAME                1003
#define IDS_COL_ENABLED                 1004
#define IDS_COL_CLASSIC                 1005
#define IDS_COL_MAXIMUM_SIZE            1006
#define IDS_COL_FILE_MODIFIED_TIME      1007
#define IDS_COL_FILE_CREATED_TIME       1008
#define IDS_COL_FILE_SIZE               1009
#define IDS_COL_FULL_PATH               1010
#define IDS_COL_REACHED_MAXIMUM_SIZE    1011
#define IDS_COL_CHANNEL_TYPE            1012
#define IDS_COL_CHANNEL_ISOLATION       1013
#define IDS_COL_EVENTS_COUNT            1014
#define IDS_COL_OLDEST_RECORD_NUMBER    1015
#define IDS_COL_AUTOBACKUP_MODE         1016
#define IDS_COL_RETENTION_MODE          1017
#define IDS_COL_ACCESS                  1018
#define IDS_COL_LEVEL                   1019
#define IDS_COL_KEYWORDS                1020
#define IDS_COL_COMPUTER                1021
#define IDS_COL_OLDEST_EVENT            1022
#define IDS_COL_NEWEST_EVENT            1023
#define IDS_COL_HISTORY                 1024
#define IDS_COL_FILL                    1025
#define IDS_COL_BASELINE                1026
#define IDS_COL_GROWTH_PER_DAY          1027
#define IDS_COL_SIZE_NEEDED             1028
#define IDS_FLEET_READING               150
#define IDS_FLEET_READING_FAILED        151
#define IDS_FLEET_DONE                  152
#define IDS_FLEET_DONE_FAILED           153
#define IDS_PANE_COL_COMPUTER           154
#define IDS_PANE_COL_STATE              155
#define IDS_PANE_COL_CHANNELS           156
#define IDS_PANE_COL_AT_RISK            157
#define IDS_PANE_COL_DIFFERS            158
#define IDS_PANE_COL_READ_AT            159
#define IDS_STATE_READING               160
#define IDS_STATE_READ                  161
#define IDS_FLEET_CHANGE_FAILED         162
#define IDS_REFERENCE_TITLE             163
#define IDS_FLEET_CHANGING              164
#define IDS_MENU_READ_AGAIN             165
#define IDS_MENU_READ_FAILED_AGAIN      166
#define IDS_MENU_REMOVE_COMPUTERS       167
#define IDS_MENU_USE_AS_REFERENCE       168
#define IDS_FLEET_CHANGE_FAILED_ONE     169

#endif  // TALLOWMERE_RESOURCE_H
