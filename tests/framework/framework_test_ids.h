// Resources of the framework tests only (numbers far from the program's).
#ifndef FRAMEWORK_TEST_IDS_H
#define FRAMEWORK_TEST_IDS_H

#define IDD_TEST_FORM        9001  // edit, combo, OK, Cancel
#define IDD_TEST_RESIZABLE   9002  // anchored controls, sizing border
#define IDD_TEST_TRANSLATED  9003  // caption, numbered and unnumbered texts, date-time picker

#define IDC_FORM_NAME        9101
#define IDC_FORM_MODE        9102
#define IDC_FORM_LABEL       9103

#define IDC_RESIZE_EDIT      9201  // (0, 0, 1)
#define IDC_RESIZE_BUTTON    9202  // (1, 1, 0)
#define IDC_RESIZE_SIDE      9203  // (1, 0, 0)
#define IDC_RESIZE_FIXED     9204  // not anchored

#define IDC_TR_LABEL         9301
#define IDC_TR_CHECK         9302
#define IDC_TR_DATE          9303

#define IDR_TEST_MENU        9500
#define IDM_TEST_ONE         9501
#define IDM_TEST_TWO         9502
#define IDM_TEST_THREE       9503
#define IDM_TEST_FOUR        9504

#define IDS_TEST_MIXED       9600  // "%s: %d of %I64d"

#endif
