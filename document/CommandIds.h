#pragma once
// Every command id, for the ribbon, the menus and the handlers along the
// command route (document, view, child frame, main frame, application): the
// framework's file, edit, window and help commands in the 57xxx and 59xxx
// range, the program's own from 32771 on. Each id is defined here alone.

// The framework's commands.
inline constexpr int ID_FILE_NEW = 57600;
inline constexpr int ID_FILE_OPEN = 57601;
inline constexpr int ID_FILE_CLOSE = 57602;
inline constexpr int ID_FILE_SAVE = 57603;
inline constexpr int ID_FILE_SAVE_AS = 57604;
inline constexpr int ID_FILE_PAGE_SETUP = 57605;
inline constexpr int ID_FILE_PRINT_SETUP = 57606;
inline constexpr int ID_FILE_PRINT = 57607;
inline constexpr int ID_FILE_PRINT_DIRECT = 57608;
inline constexpr int ID_FILE_PRINT_PREVIEW = 57609;
// The recent files, newest first, from here on.
inline constexpr int ID_FILE_MRU_FILE1 = 57616;
inline constexpr int ID_EDIT_COPY = 57634;
inline constexpr int ID_EDIT_CUT = 57635;
inline constexpr int ID_EDIT_PASTE = 57637;
inline constexpr int ID_EDIT_SELECT_ALL = 57642;
inline constexpr int ID_EDIT_UNDO = 57643;
inline constexpr int ID_EDIT_GROUP = 57645;
inline constexpr int ID_EDIT_UNGROUP = 57646;
inline constexpr int ID_EDIT_DELETE = 57647;
inline constexpr int ID_WINDOW_NEW = 57648;
inline constexpr int ID_APP_ABOUT = 57664;
inline constexpr int ID_APP_EXIT = 57665;
inline constexpr int ID_HELP_FINDER = 57667;
inline constexpr int ID_CONTEXT_HELP = 57669;
inline constexpr int ID_HELP = 57670;
inline constexpr int ID_DEFAULT_HELP = 57671;
inline constexpr int ID_NEXT_PANE = 57680;
inline constexpr int ID_PREV_PANE = 57681;
inline constexpr int ID_VIEW_STATUS_BAR = 59393;
inline constexpr int ID_WINDOW_MANAGER = 131;
inline constexpr int ID_HELP_FILE = 32832;

// Visual styles by command id; the Style button offers 215 to 218.
inline constexpr int ID_VIEW_APPLOOK_BASIC = 210;
inline constexpr int ID_VIEW_APPLOOK_OFF_XP = 211;
inline constexpr int ID_VIEW_APPLOOK_WINDOWS_XP = 212;
inline constexpr int ID_VIEW_APPLOOK_OFF_2003 = 213;
inline constexpr int ID_VIEW_APPLOOK_VS_2005 = 214;
inline constexpr int ID_VIEW_APPLOOK_OFF_2007_BLUE = 215;
inline constexpr int ID_VIEW_APPLOOK_OFF_2007_BLACK = 216;
inline constexpr int ID_VIEW_APPLOOK_OFF_2007_SILVER = 217;
inline constexpr int ID_VIEW_APPLOOK_OFF_2007_AQUA = 218;

// Transport, tempo, instrument and part.
inline constexpr int ID_PLAY_REWIND = 32771;
inline constexpr int ID_PLAY_STOP = 32773;
inline constexpr int ID_PLAY_PLAY = 32774;
inline constexpr int ID_PLAY_PAUSE = 32775;
inline constexpr int ID_PLAY_SINGLE = 32777;
inline constexpr int ID_PLAY_LOOP = 32778;
inline constexpr int ID_PLAY_TEMPO = 32785;
inline constexpr int ID_PLAY_INSTRUMENT = 32786;
inline constexpr int ID_PLAY_TEMPO_SLIDER = 32791;
inline constexpr int ID_PLAY_PART = 32818;
inline constexpr int ID_TOOLS_LOCK = 32796;

// The status bar's website link and zoom.
inline constexpr int ID_WEBSITE_LINK = 32787;
inline constexpr int ID_ZOOM_PANE = 32788;
inline constexpr int ID_ZOOM_SLIDER = 32789;

// Import and export.
inline constexpr int ID_IMPORT_VERSION2 = 32782;
inline constexpr int ID_IMPORT_BWW = 32783;
inline constexpr int ID_EXPORT_PLAYER_FILE = 32797;
inline constexpr int ID_EXPORT_WAV = 32831;

// Areas and palettes.
inline constexpr int ID_INSERT_PAGE = 32798;
inline constexpr int ID_INSERT_TEXT = 32799;
inline constexpr int ID_INSERT_MUSIC = 32800;
inline constexpr int ID_INSERT_ABBREVIATION = 32801;
inline constexpr int ID_INSERT_IMAGE = 32802;
inline constexpr int ID_PALETTE_NOTES = 32804;
inline constexpr int ID_PALETTE_DOUBLINGS = 32811;
inline constexpr int ID_PALETTE_EMBELLISHMENTS = 32812;
inline constexpr int ID_PALETTE_PIOBAIREACHD = 32813;

// Editing.
inline constexpr int ID_EDIT_PROPERTIES = 32794;
inline constexpr int ID_EDIT_INSERT_REPEATS = 32792;
inline constexpr int ID_EDIT_DOT = 32805;
inline constexpr int ID_EDIT_NOTE_CUT = 32806;
inline constexpr int ID_EDIT_TIE = 32809;
inline constexpr int ID_EDIT_TEXT_LEFT = 32814;
inline constexpr int ID_EDIT_TEXT_RIGHT = 32815;
inline constexpr int ID_EDIT_TEXT_CENTRE = 32816;
inline constexpr int ID_EDIT_INSERT_BAR = 32819;
inline constexpr int ID_EDIT_AUTO_ORGANISE = 32822;
inline constexpr int ID_EDIT_BRING_TO_FRONT = 32824;
inline constexpr int ID_EDIT_SEND_TO_BACK = 32826;
inline constexpr int ID_EDIT_CHECK_VALUES = 32828;
inline constexpr int ID_EDIT_DELETE_REPEATS = 32830;

// Desktop options.
inline constexpr int ID_VIEW_AUTO_ZOOM = 32790;
inline constexpr int ID_VIEW_MARGINS = 32820;

// The score view's context menu.
inline constexpr int IDR_CONTEXT_MENU = 119;
