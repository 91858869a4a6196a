/*
 * Builds the texts the command line prints about itself: the usage lines, the help, the list of
 * one option's values and the refusal of an option without such a list. The value names come from
 * the library's option tables and from Selection, so a value added there appears here too.
 * help_text embeds usage_text and lays out some entries through option_entry, while the others are
 * literals broken by hand to the same column. The helpers for single options rely on which value
 * stands first or last in a table, so its order matters. Nothing is printed here: the caller gets
 * strings.
 */
#include "cli/help_text.h"

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "tavrine/option_values.h"
#include "tavrine/app/program.h"
#include "tavrine/printable_text.h"
#include "tavrine/selection.h"
#include "tavrine/app/top_view.h"

namespace tavrine {

namespace {

// The column where the help of an option begins, and the last one it fills.
constexpr size_t kHelpColumn = 21;
// Compared with the length of a line, indentation included, so a line of exactly 84 characters is
// still allowed. kHelpColumn counts from zero: 21 characters come before the text. The entries
// typed by hand in help_text keep to that column too, so changing it means indenting them again.
constexpr size_t kLastColumn = 84;

// With "|" between them, a, b and c give "a|b|c"; an empty list gives an empty text. The separator
// goes in front of a name once the text holds something, so no position has to be tracked.
std::string joined(std::span<const OptionValue> values, std::string_view between) {
    std::string text;
    for (const OptionValue& value : values) {
        if (!text.empty()) text += between;
        text += value.name;
    }
    return text;
}

// "a, b, c or d": every value but the last, then `last_joint` and the last.
std::string listed(std::span<const OptionValue> values, std::string_view last_joint) {
    // On an empty list size() - 1 would wrap round, and first() would be asked for more values
    // than there are. The joint stands between names from two values on; a single value would
    // simply follow it.
    if (values.empty()) return {};
    std::string text = joined(values.first(values.size() - 1), ", ");
    text += last_joint;
    text += values.back().name;
    return text;
}

// One option of the help: its name, then its text from kHelpColumn on (on a
// line of its own below a long name), the text's words filling each line.
std::string option_entry(std::string_view name, std::string_view text) {
    std::string entry = "  ";
    entry += name;
    // At least two spaces part the name from its text. A name of 17 characters, such as
    // "--precision VALUE", makes an entry of 19 and just fits before column 21; one of 18 sends
    // the text to the next line.
    if (entry.size() + 2 > kHelpColumn) {
        entry += '\n';
        entry.append(kHelpColumn, ' ');
    } else {
        entry.append(kHelpColumn - entry.size(), ' ');
    }
    // Where the current line starts in the entry, so that entry.size() - line_start is the length
    // of that line with its indentation.
    size_t line_start = entry.rfind('\n') + 1;  // npos + 1 is 0
    bool first_word = true;
    for (size_t at = 0; at < text.size();) {
        // The last word has no space after it: find gives npos, which min cuts to the end of the
        // text.
        const size_t end = std::min(text.find(' ', at), text.size());
        const std::string_view word = text.substr(at, end - at);
        // The 1 is the space before the word: on a line of 80 characters a word of 3 still fits
        // (80 + 1 + 3 = 84) and one of 4 moves down. The first word is never moved, as that would
        // leave a line without any help text; a word too long for a line runs past the limit
        // whole.
        if (!first_word && entry.size() - line_start + 1 + word.size() > kLastColumn) {
            entry += '\n';
            // Taken before the indentation is added, so that those 21 characters count towards the
            // new line's length.
            line_start = entry.size();
            entry.append(kHelpColumn, ' ');
        } else if (!first_word) {
            entry += ' ';
        }
        entry += word;
        first_word = false;
        // Steps over the space; after the last word this lies beyond the text and ends the loop.
        // Only spaces are looked for, so a line break inside the text would not restart the count.
        at = end + 1;
    }
    return entry + '\n';
}

// The last value of the table is described as the default, and those before it serve as examples.
// The table must therefore hold at least one value and keep that one last.
std::string parse_help() {
    const std::span<const OptionValue> values = parse_string_values();
    const OptionValue& original = values.back();
    return "columns of a line, one symbol each (for example " + joined(values.first(values.size() - 1), ", ") +
           "), or " + std::string(original.name) + ": as the file records it (default)";
}

// Only the last value is explained, with the description its table entry carries; the others
// appear by name alone.
std::string precision_help() {
    const std::span<const OptionValue> values = precision_values();
    return listed(values, ", or ") + ": " + std::string(values.back().description);
}

// The words "(default; csv: comma)" follow the last name directly, so they describe whichever
// value the table puts last. The names in the closing warning are typed here and do not follow the
// table.
std::string separator_help() {
    return "between columns: " + listed(separator_values(), " or ") +
           " (default; csv: comma), or one printable character other than a digit, + - . e E and \"; " +
           "dot, period, hyphen and minus warn that numbers hold them too";
}

// Here the default is the first value of the table, not the last as in parse_help.
std::string line_end_help() {
    const std::span<const OptionValue> values = line_end_values();
    return "the end of every line: " + std::string(values.front().name) + " (default) or " +
           joined(values.subspan(1), ", ");
}

}  // namespace

// The help names the largest picture in words.
static_assert(kLargestTopView == 8192);

// The preview line has no + of its own: it joins the literals around it, so the expression stays
// whole when that line is compiled out. The text ends in a line end and starts at the margin,
// because main prints it right after a one-line message.
std::string usage_text() {
    return "Usage: tavrine [--parse STRING] [--precision " + joined(precision_values(), "|") +
           "]\n"
           "               [--force " +
           joined(form_values(), "|") +
           "] [--overwrite] [--separator NAME]\n"
           "               [--line-end " +
           joined(line_end_values(), "|") +
           "] [--stored-values] [--threads N] [--quiet]\n"
           "               [--output-dir DIR | --output FILE | --stdout] [--recursive]\n"
           "               [--files-from LIST [--null]] FILE...\n"
           "       tavrine --info [--json] [--recursive] [--files-from LIST [--null]] FILE...\n"

#ifdef TAVRINE_HAVE_PREVIEW
           "       tavrine --preview PNG [--preview-size WIDTHxHEIGHT] [--overwrite] FILE\n"
#endif
           "       tavrine --help | --version\n";
}

std::string help_text() {
    std::string text =
        "Converts LAS and KVR point cloud files to text, each written beside its\n"
        "input (or into DIR) with the extension .pts, .ptx, .txt or .csv. A FILE that\n"
        "is a folder stands for the .las and .kvr files in it, in name order; - is\n"
        "standard input (with --stdout or --output FILE).\n"
        "\n";
    text += usage_text();
    text += "\nOptions:\n";
    text += option_entry("--parse STRING", parse_help());
    text += option_entry("--precision VALUE", precision_help());
    // The name grows with the table of forms: "--force " takes 8 characters, so once the joined
    // values pass 9, option_entry starts the text on the next line.
    text += option_entry("--force " + joined(form_values(), "|"),
                         "write PTS, plain TXT or CSV (TXT after a line of column names, a comma "
                         "between columns, classes and returns as stored) instead of the form the file "
                         "records");
    text +=
        "  --overwrite        replace output files that exist\n";
    text += option_entry("--separator NAME", separator_help());
    text += option_entry("--line-end " + joined(line_end_values(), "|"), line_end_help());
    text += option_entry("--stored-values",
                         "formats 6 to 10: print the classes (0-255) and returns (0-15) as the points store "
                         "them, not folded to those of formats 0 to 5");
    // From here one run of adjacent literals reaches to the exit statuses, which lets the preview
    // entries drop out without breaking it. It stops in mid-sentence without a line end; the text
    // appended after it, chosen at run time, completes the sentence and the line.
    text += "  --threads N        threads converting each file, 1 to " + std::to_string(kMostThreads) +
            " (default: every\n"
            "                     CPU it may run on); more than the CPUs share them and\n"
            "                     gain nothing; 1 converts with one thread\n"
            "  --quiet            no progress bar, and no status lines of a run that went\n"
            "                     well; warnings, errors and the closing line of a run that\n"
            "                     did not stay\n"
            "  -o, --output-dir DIR\n"
            "                     write the outputs into DIR (made when missing); two inputs\n"
            "                     that would give one output name there are refused\n"
            "  --output FILE      write the output of the one input file to FILE, in the form\n"
            "                     it would have without it\n"
            "  --stdout           write the text of the one input file to standard output\n"
            "  --recursive        a folder FILE also stands for the files in its sub-folders,\n"
            "                     whose outputs keep their path below DIR\n"
            "  --files-from LIST  also convert the files LIST names, one per line\n"
            "                     (- : standard input)\n"
            "  -0, --null         the names in LIST end in a NUL byte instead of a line end\n"
            "                     (as find -print0 writes them)\n"
            "\n"
            "Points kept (every test given must pass; without one, every point):\n"
            "  --class LIST       only these classes, as the points store them: numbers and\n"
            "                     ranges, 2 or 2,6 or 1,3-5,9 (0 to 255; formats 0 to 5 keep\n"
            "                     5 bits of it)\n"
            "  --drop-class LIST  not these classes\n"
            "  --return first|last|single|LIST\n"
            "                     first: return number 1; last: the return number is the\n"
            "                     number of returns; single: one return; LIST: these return\n"
            "                     numbers (0 to 15)\n"
            "  --drop-flag NAMES  not the points with any of withheld, synthetic, key-point,\n"
            "                     overlap set (comma-separated)\n"
            "  --area rect:XMIN,YMIN,XMAX,YMAX | tile:XMIN,YMIN,SIZE | circle:X,Y,R\n"
            "                     only the points in the area (a rectangle's edges, a\n"
            "                     circle's edge and a tile's near edges included); given\n"
            "                     again, the points in any of the areas; x and y as the\n"
            "                     file's scale and offset give them\n"
            "  --z-range MIN,MAX  only the heights from MIN to MAX\n"
            "  --time-range MIN,MAX\n"
            "                     only the GPS times from MIN to MAX (a file whose points\n"
            "                     have none fails)\n"
            "  --every N          of the points that pass, the first and every Nth after it,\n"
            "                     counted per file\n"
            "  A PTS file's count line then states the points written; a file whose output\n"
            "  would be PTX is not converted (--force txt or pts converts it); M and m stay\n"
            "  the point's place in the file.\n"
            "\n"
            "Coordinate systems (read from the file's WKT record or GeoTIFF keys):\n"
            "  --to-crs CRS       write x and y, and z where both systems have a vertical\n"
            "                     part, in the system CRS (EPSG:4326, EPSG:25832+5783, WKT\n"
            "                     or PROJJSON), easting or longitude first; degrees get 5\n"
            "                     decimals more than the metres or feet they come from (5\n"
            "                     fewer the other way); X, Y and Z cannot be written so\n"
            "  --from-crs CRS     the system the points are in, for a file that states\n"
            "                     none; it overrides a file's own with a warning\n"
            "\n"
            "  --index            write beside each FILE a spatial index (FILE.tvx), with which\n"
            "                     --area reads only the chunks and runs of records that can\n"
            "                     hold a point in the areas; convert nothing\n"
            "  --info             print a summary of each file's header (and whether its index\n"
            "                     is valid); convert nothing\n"
            "  --json             with --info: one JSON object per file and line\n"
#ifdef TAVRINE_HAVE_PREVIEW
            "  --preview PNG      write a picture of FILE seen from above into the PNG file\n"
            "                     (a sample of its points, coloured by the file's colours or\n"
            "                     by height); convert nothing\n"
            "  --preview-size WIDTHxHEIGHT\n"
            "                     the picture's size in pixels, each 1 to 8192 (default\n"
            "                     256x256)\n"
#endif
            "  --help             print this help\n"
            "  --version          print the version\n"
            "\n"
            "Each output is written under a temporary name beside it and takes its name\n"
            "only when whole: a failed or interrupted conversion leaves an earlier output\n"
            "as it was.\n"
            "\n"
            "Exit status: 0 when every file converted completely; 1 when a file failed\n"
            "or its points ended early (its output keeps the points read); 2 for a usage\n"
            "error or an output name clash; 128 + the signal number when interrupted (130\n"
            "for Ctrl-C). With --stdout, a reader that goes away ends tavrine at once";
    // Windows has no such signal: the failed write ends the run.
    text += program::broken_pipe_is_a_signal() ? " by\nthe signal SIGPIPE, as it ends other filters.\n"
                                               : "\nwith status 1, as it ends other filters.\n";
    return text;
}

namespace {

// The options whose values --values lists, in the order its refusal names them.
struct ListedOption {
    // Without the dashes, and compared exactly: "force" matches, "--force" does not.
    std::string_view name;
    // A function rather than the values, so that the table itself can be constexpr and a list is
    // fetched only when its option is asked for.
    std::span<const OptionValue> (*values)();
};
// The names must differ: option_values_text answers with the first match, and
// option_values_refusal recognises the first entry by its name.
constexpr ListedOption kListedOptions[] = {
    {"precision", precision_values},
    {"force", form_values},
    {"separator", separator_values},
    {"line-end", line_end_values},
    {"parse", parse_string_values},
};

}  // namespace

// Selection is asked first. An option it has no words for falls through to the table and, when it
// is not there either, ends as nullopt, on which main prints the refusal and the usage.
std::optional<std::string> option_values_text(std::string_view option) {
    if (Selection::words(option).size() > 0) {
        std::string text;
        for (const std::string_view word : Selection::words(option)) {
            text += word;
            text += '\n';
        }
        return text;
    }
    for (const ListedOption& listed : kListedOptions) {
        if (listed.name != option) continue;
        std::string text;
        for (const OptionValue& value : listed.values()) {
            text += value.name;
            text += '\n';
        }
        return text;
    }
    return std::nullopt;
}

// Goes through the same two sources as option_values_text, so that every option it offers is one
// that function answers.
std::string option_values_refusal(std::string_view option) {
    std::string message = "--values: no option named '" + printable_text(option) + "' has values to list (";
    for (const ListedOption& listed : kListedOptions) {
        // A comma goes before every name but the first: "(precision, force, separator, line-end,
        // parse".
        if (listed.name != kListedOptions[0].name) message += ", ";
        message += listed.name;
    }
    for (const std::string_view selection_option : Selection::options()) {
        if (Selection::words(selection_option).empty()) continue;
        // No test for the first name is needed here, since the table has already put names into
        // the message.
        message += ", ";
        message += selection_option;
    }
    return message + ")";
}

}  // namespace tavrine
