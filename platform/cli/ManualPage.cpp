/*
 * Renders a program's manual page in roff from its CLI11 definitions and the texts in ManualPage,
 * and writes it to a file. RenderManualPage emits the sections in order; options and commands come
 * from the app, the rest from the page. Body text goes through RoffText, which escapes characters,
 * and then RoffLines, which guards line starts. That order matters, because RoffText would escape
 * the backslash of the guard.
 */
#include "platform/cli/ManualPage.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <iostream>
#include <sstream>

namespace cli {
namespace {

// The characters after which a dash opens an option, as in "(-h" or "-h/--help". The cast is
// needed because isspace is undefined for negative char values.
bool StartsWord(char previous) { return std::isspace(static_cast<unsigned char>(previous)) || previous == '(' || previous == '"' || previous == '[' || previous == '/'; }

// Each line of `text` as roff input: a line starting with a dot or a quote would
// be read as a request.
std::string RoffLines(const std::string& text) {
    std::string out;
    std::istringstream lines(text);
    std::string line;
    bool first = true;
    while (std::getline(lines, line)) {
        if (!first) out += '\n';
        first = false;
        // The guard prints nothing: ".5 seconds" becomes "\&.5 seconds" and is read as text.
        if (!line.empty() && (line[0] == '.' || line[0] == '\'')) out += "\\&";
        out += line;
    }
    // A newline at the end of `text` is lost, so callers write their own.
    return out;
}

// Escapes its argument, so it takes raw text; text already escaped would show its backslashes.
std::string Bold(const std::string& text) { return "\\fB" + RoffText(text) + "\\fR"; }
std::string Italic(const std::string& text) { return "\\fI" + RoffText(text) + "\\fR"; }

// "-h,--help" as "\fB\-h\fR, \fB\-\-help\fR".
std::string OptionNames(const CLI::Option& option) {
    std::string out;
    std::istringstream names(option.get_name(false, true));
    std::string name;
    while (std::getline(names, name, ',')) out += (out.empty() ? "" : ", ") + Bold(name);
    return out;
}

// What follows the names in --help: the value's label (TEXT, FILE, INT ...) and
// its default.
std::string OptionValue(const CLI::Option& option) {
    // CLI11 gives a flag a type size of 0, and a flag takes no value to describe.
    if (option.get_type_size() == 0) return "";
    // A text set on the option replaces both the type name and the default.
    if (!option.get_option_text().empty()) return " " + Italic(option.get_option_text());
    std::string out = " " + Italic(option.get_type_name());
    if (!option.get_default_str().empty()) out += "=" + RoffText(option.get_default_str());
    return out;
}

std::string OptionNameList(const std::set<CLI::Option*>& options) {
    std::vector<std::string> names;
    for (const CLI::Option* o : options) names.push_back(o->get_name());
    // The set is ordered by pointer, which can differ from run to run; sorting by name keeps the
    // page the same.
    std::sort(names.begin(), names.end());
    std::string out;
    for (const auto& n : names) out += (out.empty() ? "" : ", ") + Bold(n);
    return out;
}

void Paragraphs(std::ostringstream& out, const std::vector<std::string>& paragraphs) {
    for (const std::string& p : paragraphs) {
        // A tab makes a tagged entry: "F1\tHelp" gives a bold F1 with Help as its description.
        // Only the first tab splits, and text without one is a plain paragraph.
        const auto tab = p.find('\t');
        if (tab != std::string::npos) {
            out << ".TP\n" << Bold(p.substr(0, tab)) << "\n" << RoffLines(RoffText(p.substr(tab + 1))) << "\n";
        } else {
            out << ".PP\n" << RoffLines(RoffText(p)) << "\n";
        }
    }
}

std::string Upper(std::string text) {
    for (char& c : text) c = char(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

}  // namespace

std::string RoffText(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    // Within a word that begins with a dash (an option such as --data-dir) every
    // dash is a minus sign, so that the page can be copied onto a command line;
    // elsewhere ("1-based") a dash is a hyphen.
    bool optionWord = false;
    // Starts as a space so that a dash at the very beginning opens an option. "use --data-dir,
    // 1-based" becomes "use \-\-data\-dir, 1-based": the space after the comma ends the option
    // word, and the last dash follows a digit.
    char previous = ' ';
    for (const char c : text) {
        if (c == '-' && StartsWord(previous)) optionWord = true;
        if (std::isspace(static_cast<unsigned char>(c))) optionWord = false;
        if (c == '\\') {
            // Roff prints \e as a backslash; left alone, it would start an escape.
            out += "\\e";
        } else if (c == '-' && optionWord) {
            out += "\\-";
        } else {
            out += c;
        }
        previous = c;
    }
    return out;
}

std::string RenderManualPage(const CLI::App& app, const ManualPage& page) {
    std::ostringstream out;
    out << ".\\\" Written by `" << page.name << " --manual-page` from its command-line definitions.\n";
    // The date is taken from the page and not from the clock, so equal input gives an equal file.
    out << ".TH " << Upper(page.name) << " " << page.section << " \"" << page.date << "\" \"" << page.name << " "
        << page.version << "\"\n";
    out << ".SH NAME\n" << RoffText(page.name) << " \\- " << RoffText(page.summary) << "\n";

    // An empty group marks an option as hidden, as it does for --help, so --manual-page leaves
    // itself out.
    const auto options = app.get_options([](const CLI::Option* o) { return !o->get_group().empty(); });
    // With a filter CLI11 goes through all defined subcommands; without one it would return only
    // those found on the command line.
    const auto commands = app.get_subcommands([](const CLI::App* s) { return !s->get_group().empty(); });
    out << ".SH SYNOPSIS\n.B " << RoffText(page.name) << "\n[\\fIoptions\\fR]\n";
    for (const CLI::App* command : commands)
        out << ".br\n.B " << RoffText(page.name) << "\n[\\fIoptions\\fR] " << Bold(command->get_name())
            << " \\fIarguments\\fR\n";

    out << ".SH DESCRIPTION\n";
    Paragraphs(out, page.description);

    out << ".SH OPTIONS\n";
    for (const CLI::Option* option : options) {
        // The line after .TP is the tag, and what follows is its indented text, so names and value
        // must stay on one line.
        out << ".TP\n" << OptionNames(*option) << OptionValue(*option) << "\n";
        out << RoffLines(RoffText(option->get_description())) << "\n";
        if (!option->get_needs().empty()) out << ".br\nNeeds " << OptionNameList(option->get_needs()) << ".\n";
        if (!option->get_excludes().empty())
            out << ".br\nNot with " << OptionNameList(option->get_excludes()) << ".\n";
    }
    if (!commands.empty()) {
        out << ".SH COMMANDS\n";
        for (const CLI::App* command : commands)
            out << ".TP\n" << Bold(command->get_name()) << " \\fIarguments\\fR\n"
                << RoffLines(RoffText(command->get_description())) << "\n";
    }
    for (const auto& [title, paragraphs] : page.sections) {
        out << ".SH " << RoffText(Upper(title)) << "\n";
        Paragraphs(out, paragraphs);
    }
    if (!page.seeAlso.empty()) {
        out << ".SH SEE ALSO\n";
        for (size_t i = 0; i < page.seeAlso.size(); ++i) {
            // "name(6)": the name in bold, every dash a minus, the section after it.
            const std::string& ref = page.seeAlso[i];
            const auto open = ref.find('(');
            // Without a bracket `open` is npos: the whole string is the name and the section stays
            // empty.
            std::string name = ref.substr(0, open), escaped;
            for (const char c : name) escaped += c == '-' ? std::string("\\-") : std::string(1, c);
            // .BR alternates bold and roman, so "my-tool(6)" followed by another entry becomes .BR
            // my\-tool "(6),". The last entry gets no comma.
            out << ".BR " << escaped << " \"" << (open == std::string::npos ? "" : ref.substr(open))
                << (i + 1 < page.seeAlso.size() ? "," : "") << "\"\n";
        }
    }
    return out.str();
}

CLI::Option* AddManualPageOption(CLI::App& app, std::string& file) {
    // No group: not listed by --help, since it is for the build, not the player.
    return app.add_option("--manual-page", file, "Write the manual page to this file and end")->group("");
}

int WriteManualPage(const CLI::App& app, const ManualPage& page, const std::string& file) {
    // Binary mode keeps line ends as a single newline on every platform.
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << RenderManualPage(app, page);
    // Closed before the test because buffered text may be written only now; a full disk then shows
    // up as a failure, as does a file that never opened.
    out.close();
    if (!out) {
        std::cerr << "Cannot write the manual page to " << file << "\n";
        return 1;
    }
    return 0;
}

}  // namespace cli
