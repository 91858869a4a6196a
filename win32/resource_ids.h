#pragma once

// Numbers of the dialog's resources and controls, shared by the resource
// script (which windres reads through the C preprocessor, so they are
// macros) and the program. The control numbers are those of the layout's
// control table, which the Qt dialog names the same way.

#define TAVRINE_IDD_ABOUT 100
#define TAVRINE_IDS_ABOUT_COMMAND 101  // the system menu entry's text
#define TAVRINE_IDD_MAIN 102
// The main dialog's size in dialog units: the original table's 320 by 200
// and the strip beside it, and a row more for a status line of two lines.
#define TAVRINE_MAIN_LAYOUT_WIDTH 430
#define TAVRINE_MAIN_LAYOUT_HEIGHT 207
#define TAVRINE_IDI_DIALOG 128         // the window's large and small icon
#define TAVRINE_IDI_ABOUT 131          // the about box's picture

// The system menu command of "&About tavrine...": its low four bits are
// clear, as the system's own commands keep theirs for themselves.
#define TAVRINE_IDM_ABOUT 16

#define TAVRINE_IDC_UNZIP 1  // IDOK: Enter presses it wherever no other push button has the focus
#define TAVRINE_IDC_BROWSE 1000
#define TAVRINE_IDC_FILE_LIST 1001
#define TAVRINE_IDC_PRECISION_CM 1002
#define TAVRINE_IDC_PRECISION_MM 1003
#define TAVRINE_IDC_PRECISION_TENTH_MM 1004
#define TAVRINE_IDC_PRECISION_HUNDREDTH_MM 1005
#define TAVRINE_IDC_PRECISION_THOUSANDTH_MM 1006
#define TAVRINE_IDC_INFO_BOX 1007
#define TAVRINE_IDC_PARSE_XYZ 1008
#define TAVRINE_IDC_PARSE_XYZI 1009
#define TAVRINE_IDC_PARSE_XYZIRGB 1010
#define TAVRINE_IDC_PARSE_XYZRGB 1011
#define TAVRINE_IDC_CLEAR 1012
#define TAVRINE_IDC_PRECISION_ORIGINAL 1013
#define TAVRINE_IDC_PROGRESS_BAR 1014
#define TAVRINE_IDC_ABOUT 1015
#define TAVRINE_IDC_DELETE 1016
#define TAVRINE_IDC_FORCE_PTS 1017
#define TAVRINE_IDC_FORCE_TXT 1018
#define TAVRINE_IDC_FORCE_XYZ 1019
#define TAVRINE_IDC_STATUS_LINE 1020
#define TAVRINE_IDC_OVERWRITE 1021
#define TAVRINE_IDC_PARSE_ORIGINAL 1022
// The controls added to the table's, numbered as the Qt dialog numbers them.
#define TAVRINE_IDC_ADD_FOLDER 1023
#define TAVRINE_IDC_OUTPUT_BESIDE 1024
#define TAVRINE_IDC_OUTPUT_FOLDER 1025
#define TAVRINE_IDC_OPEN_FOLDER 1026
#define TAVRINE_IDC_PREVIEW 1027
#define TAVRINE_IDC_FORCE_CSV 1028
#define TAVRINE_IDC_LINE_END_LF 1029
#define TAVRINE_IDC_KEEP_CLASSES 1030
#define TAVRINE_IDC_RETURNS 1031
#define TAVRINE_IDC_EVERY 1032

// The labels of the option groups, which have no number in the table.
#define TAVRINE_IDC_PARSE_LABEL 1101
#define TAVRINE_IDC_PRECISION_LABEL 1102
#define TAVRINE_IDC_FORCE_LABEL 1103
#define TAVRINE_IDC_OUTPUT_LABEL 1104
// The output folder's path under its radio, shown while it is chosen.
#define TAVRINE_IDC_OUTPUT_FOLDER_PATH 1105
// The labels of the fields of which points to keep.
#define TAVRINE_IDC_CLASSES_LABEL 1106
#define TAVRINE_IDC_RETURNS_LABEL 1107
#define TAVRINE_IDC_EVERY_LABEL 1108

// The about box's first line, which names the library's version.
#define TAVRINE_IDC_ABOUT_TITLE 1100
