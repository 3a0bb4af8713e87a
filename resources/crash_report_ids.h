// Resource identifiers of the exception report dialog. The program's
// resource script holds the dialog and includes this through
// resources/resource.h, so it holds nothing but #define lines.
#ifndef TALLOWMERE_CRASH_REPORT_IDS_H
#define TALLOWMERE_CRASH_REPORT_IDS_H

#define IDD_EXCEPTION                   107

#define IDC_EXC_CONTINUE                1
#define IDC_EXC_TERMINATE               2
#define IDC_EXC_COPY                    3
#define IDC_EXC_REPORT                  1002
#define IDC_EXC_INTRO                   1003
#define IDC_EXC_ADVICE                  1004

#endif  // TALLOWMERE_CRASH_REPORT_IDS_H
