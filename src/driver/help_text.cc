/*
 * Keeps the program's help as tables of rows and renders them as one plain text. The accessors
 * hand out the same tables that helpText formats, so another layout of the help can be built from
 * the same rows. For each row formatDefinition sets the term in its column, and breakAtBlanks
 * wraps the description beside or below it. Rows come out in table order, so moving a row here
 * moves it in the help.
 */
#include "driver/help_text.h"

#include <sstream>
#include <vector>

namespace kinlex {
namespace {

// Long descriptions are joined from adjacent literals, so the blank that ends one part is the only
// one between its last word and the next part. A comma put between two parts would start a new
// field instead.
constexpr OptionHelp kOptions[] = {
    {"DIRECTORY", "the database directory (holding NAME2.DAT); without it the directory is chosen from a menu"},
    {"--restore DIRECTORY", "swap the database files with the .OLD set (run it again to swap back); refused, "
                            "with nothing changed, when a set is incomplete or kinlex-check calls the .OLD set "
                            "damaged"},
    {"--restore-original DIRECTORY", "put back copies of the originals' set NAME2.ORG, INDIV2.ORG, MARR2.ORG (the "
                                     "set stays); the files they replace become the .OLD set"},
    {"-h, --help", "print this help and end"},
    {"--version", "print the version and end"},
};

// The rows of one screen must stay together: helpText prints a heading whenever the screen differs
// from the row before, so a row placed elsewhere would repeat the heading. Esc and Enter act
// differently during a find, which is why those rows carry the condition in the key column.
constexpr KeyHelp kKeys[] = {
    {"warning", "F1", "go on; any other key ends the program"},
    {"records notice", "F1", "go on past records behind a file's count; any other key stops, nothing changed"},
    {"too small", "Esc, Q", "quit (status 1, nothing touched) while a window too small waits at the start"},
    {"menus", "digit, Up/Down + Enter", "choose an item; Esc leaves the menu"},
    {"menus", "mouse click", "choose the item clicked (where the terminal reports the mouse)"},
    {"directory \"Other\"", "characters, Backspace, Enter", "type the directory (a leading ~ is the home directory)"},
    {"name browser", "arrows", "move the highlight"},
    {"name browser", "PageUp / PageDown, Home / End", "other pages, first / last page"},
    {"name browser", "mouse click / double click", "highlight the name clicked / type a new spelling of it, as Enter"},
    {"name browser", "mouse wheel", "other pages, as PageUp / PageDown"},
    {"name browser", "Enter", "type a new spelling of the highlighted name"},
    {"name browser", "Ctrl-F10",
     "mark the highlighted name for deletion; when other names are to be replaced by it, a notice asks "
     "first: F1 deletes, any other key keeps it"},
    {"name browser", "letter or digit",
     "find: highlight the first name that starts with what is typed (letter case folded); row 25 shows "
     "\"Find: \" and the letters"},
    {"name browser", "(during a find) more characters / Backspace",
     "narrow / widen the find; on the last letter, Backspace ends it"},
    {"name browser", "F3",
     "the next name that starts with the find's letters (wrapping to the first); after a find ended, takes it "
     "up again"},
    {"name browser", "(during a find) Esc or Enter", "end the find, keeping the highlight; nothing else is done"},
    {"name browser", "F2",
     "list the names that sound or look like the highlighted one (same Soundex or Daitch-Mokotoff code, or one "
     "or two letters apart), most used first; Enter or a click on one replaces the highlighted name by it as "
     "typing its text would; Esc closes the list"},
    {"name browser", "F4",
     "the next name (wrapping) that another name sounding or looking like it is used five times as often as: a "
     "likely misspelling"},
    {"name browser", "Esc", "go on (to the change browser when changes exist)"},
    {"name browser", "Alt-F5", "quit; the database is not changed"},
    {"line editor", "Insert", "insert / overwrite"},
    {"line editor", "Left, Right, Home, End, Ctrl-Left, Ctrl-Right", "move"},
    {"line editor", "Backspace, Delete", "remove a character"},
    {"line editor", "Enter", "take the name"},
    {"change browser", "Up / Down, PageUp / PageDown, Home / End", "move and page"},
    {"change browser", "mouse click / wheel", "highlight the change clicked / other pages, as PageUp / PageDown"},
    {"change browser", "Ctrl-F10", "withdraw the highlighted change"},
    {"change browser", "Esc", "go on to the rebuild"},
    {"change browser", "Alt-F5", "quit; the database is not changed"},
};

constexpr FileHelp kFiles[] = {
    {"NAME2.DAT, INDIV2.DAT, MARR2.DAT", "the database: read, then replaced by the rebuilt files"},
    {"NAME2.OLD, INDIV2.OLD, MARR2.OLD", "the files from before the last run (the next run replaces them)"},
    {"NAME2.ORG, INDIV2.ORG, MARR2.ORG", "the files from before the first run in the directory, made by its "
                                         "replacement and kept for good: no run replaces or deletes them; "
                                         "--restore-original copies them into place"},
    {"NAME2.NEW, INDIV2.NEW, MARR2.NEW", "the rebuilt files while they are written; renamed into place"},
    {"NAME2.ORT, INDIV2.ORT, MARR2.ORT", "the copies for the .ORG set while the first run makes them; renamed "
                                         "into place with the rebuilt files"},
    {"KINLEX.DCT", "hand-made spellings, one name per line; kept and read by the next run"},
    {"KINLEX.LOG", "a plain record of each replacement (the counts and every name changed) and of each restore"},
    {"KINLEX.JNL", "the journal of a replacement in progress (KINLEX.JNT while it is written); a run killed "
                   "in the middle is finished or undone from it at the next start"},
    {"NAME2.SWP, .RST, .DEL, KINLEX.JNS", "files of a restore in progress, named in its journal KINLEX.JNL; a "
                                          "restore killed in the middle is finished at the next start"},
    {"CHANGES.LST", "the change list; exists only while a run lasts"},
    {"KINLEX.LCK", "locked while a run uses the directory, so that a second run is refused; the lock goes "
                   "with the program, the file stays"},
};

// The status is text rather than a number, so that 128+n can stand in the same column as the plain
// digits.
constexpr ExitStatusHelp kExitStatuses[] = {
    {"0", "the run finished, or was ended by the user's choice with nothing changed"},
    {"1", "could not start: no usable terminal, Esc or Q while the window was too small, a wrong command "
          "line, a directory for --restore that is not there"},
    {"2", "stopped on a failure (\"KINLEX has stopped.\"): a file operation failed, the database is damaged "
          "or cannot be used, a restore failed"},
    {"3", "refused with nothing changed: the directory is held by another run, the database changed since "
          "it was loaded, a notice declined, a restore of a set incomplete or damaged"},
    {"128+n", "ended by signal n"},
};

// Words of text, broken at blanks into lines of at most `width` columns.
std::vector<std::string> breakAtBlanks(const std::string& text, size_t width) {
  std::vector<std::string> lines;
  // Extraction by >> treats a run of blanks or a line break as one gap, so spacing inside a
  // description is not kept.
  std::istringstream words(text);
  std::string line;
  for (std::string word; words >> word;) {
    // The 1 is the blank that would join the word to the line: at width 10, words of 4 and 5
    // letters share a line, and words of 5 and 5 do not. A word wider than the whole width is not
    // split but stands on a line of its own, which then runs over.
    if (!line.empty() && line.size() + 1 + word.size() > width) {
      lines.push_back(line);
      line.clear();
    }
    line += (line.empty() ? "" : " ") + word;
  }
  if (!line.empty()) lines.push_back(line);
  return lines;
}

}  // namespace

// The spans view constant tables that last as long as the program, so callers may keep them
// without copying.
std::span<const OptionHelp> optionHelp() { return kOptions; }
std::span<const KeyHelp> keyHelp() { return kKeys; }
std::span<const FileHelp> fileHelp() { return kFiles; }
std::span<const ExitStatusHelp> exitStatusHelp() { return kExitStatuses; }

// Lays out one entry, ending in a line break. A term that fits termWidth has its description
// beside it; a longer one stands alone, with the whole description below. With indent 2 and
// termWidth 14, "--version" is followed by 7 blanks and its text, while the 19 characters of
// "--restore DIRECTORY" take a line of their own.
std::string formatDefinition(const std::string& term, const std::string& text, size_t indent, size_t termWidth,
                             size_t width) {
  // The 2 keeps a gap even after a term that fills its column exactly, as "128+n" does with a
  // termWidth of 5.
  const size_t textColumn = indent + termWidth + 2;
  // The sizes are unsigned, so subtracting a text column larger than width would wrap round to a
  // huge number. Width 1 takes its place and puts each word on its own line.
  const std::vector<std::string> lines = breakAtBlanks(text, width > textColumn ? width - textColumn : 1);
  std::string out = std::string(indent, ' ') + term;
  size_t first = 0;
  // first records whether the opening line of the description has been used up, so the loop below
  // neither repeats nor drops it. An empty description leaves just the term.
  if (term.size() <= termWidth && !lines.empty()) {
    out += std::string(textColumn - indent - term.size(), ' ') + lines[0];
    first = 1;
  }
  out += '\n';
  for (size_t i = first; i < lines.size(); ++i) out += std::string(textColumn, ' ') + lines[i] + '\n';
  return out;
}

std::string helpText() {
  // The usage lines are written by hand and not drawn from kOptions, so a new option has to be
  // added in both places.
  std::string text =
      "Usage: kinlex [DIRECTORY]\n"
      "       kinlex --restore DIRECTORY | --restore-original DIRECTORY\n"
      "       kinlex -h | --help | --version\n"
      "Cleans up the names of a genealogy database (NAME2.DAT, INDIV2.DAT, MARR2.DAT):\n"
      "restyles, respells, replaces and deletes names in a full-screen browser, then\n"
      "rebuilds the three files.  Make a backup first.\n"
      "Needs a terminal window of at least 80 columns and 25 rows.\n"
      "\nOptions:\n";
  for (const OptionHelp& option : kOptions) text += formatDefinition(option.synopsis, option.description, 2, 14);

  text += "\nKeys:\n";
  // Starts empty so that the first row differs from it and gets its heading.
  const char* screen = "";
  for (const KeyHelp& key : kKeys) {
    // Compared as text, because equal literals in different rows need not share an address.
    if (std::string(screen) != key.screen) {
      screen = key.screen;
      text += std::string("  ") + screen + "\n";
    }
    text += formatDefinition(key.keys, key.action, 4, 24);
  }

  text += "\nFiles, in the database directory:\n";
  // The 32 columns are just the length of "NAME2.DAT, INDIV2.DAT, MARR2.DAT". A list one character
  // longer, such as the row for the restore's files, moves its description to the next line.
  for (const FileHelp& file : kFiles) text += formatDefinition(file.names, file.role, 2, 32);

  text += "\nExit status:\n";
  for (const ExitStatusHelp& status : kExitStatuses) text += formatDefinition(status.status, status.meaning, 2, 5);

  text +=
      "\nSee also: kinlex-check DIRECTORY checks a database (status 0 sound, 1 damaged,\n"
      "2 unreadable); kinlex-mkdb DIRECTORY makes a test database.  The manual pages\n"
      "kinlex(1), kinlex-check(1) and kinlex-mkdb(1) say more.\n";
  return text;
}

}  // namespace kinlex
