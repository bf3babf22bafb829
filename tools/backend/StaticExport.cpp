/*
 * Turns the backend's content folder into a tree of plain files for one base address.
 * ExportStaticTree checks the options, lists the files the backend would serve, reads them into
 * memory while the base token in documents becomes the address, and adds the generated pages; only
 * then does it write. A stage that fails puts its reason into the result and ends the run, while a
 * reference to a file the content lacks is just a warning. Path rules and generated replies come
 * from the backend's own functions, so the tree and the live server agree on them.
 */
#include "tools/backend/StaticExport.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <fstream>
#include <set>
#include <sstream>

#include "tools/backend/BackendServer.h"

namespace backend {

namespace {

namespace fs = std::filesystem;

// One file of the future tree, held whole in memory until WriteTree.
struct TreeFile {
    std::string path;  // relative to the tree, with '/'
    std::string bytes;
};

// What the documents name through the base token, gathered while they are rewritten.
struct References {
    // A set, so a link named in several documents gets one page.
    std::set<std::string> links;                             // names under /links/
    // Keyed by both parts: a missing file is reported once for each document that names it,
    // however often it does so.
    std::set<std::pair<std::string, std::string>> fileUsers;  // served file path, document naming it
};

constexpr std::string_view kLinkPrefix = "/links/";

// Replaces the base token in every text of a document and notes what it names.
void Rewrite(nlohmann::ordered_json& value, const std::string& base, const std::string& document, References& refs) {
    // Goes down through objects and arrays by value, so object keys are left as they are. Numbers,
    // booleans and nulls pass unchanged.
    if (value.is_object() || value.is_array()) {
        for (auto& member : value) Rewrite(member, base, document, refs);
        return;
    }
    if (!value.is_string()) return;
    std::string text = value.get<std::string>();
    // Only a text that begins with the token counts as a reference. A token further inside is
    // still replaced below, but not noted.
    if (text.starts_with(kBaseToken)) {
        // This view points into `text`, so it has to be used up before the replacement below
        // changes the string. For "${BASE}/links/spring" it is "/links/spring", which notes the
        // link "spring"; "${BASE}/pictures/a.png" notes the file "pictures/a.png".
        const std::string_view path = std::string_view(text).substr(kBaseToken.size());
        bool isJson = false;
        if (path.starts_with(kLinkPrefix) && IsPlainName(path.substr(kLinkPrefix.size())))
            refs.links.emplace(path.substr(kLinkPrefix.size()));
        else if (std::string file = FileOfPath(path, isJson); !file.empty())
            refs.fileUsers.emplace(std::move(file), document);
    }
    // Continues behind the inserted address, so the loop ends even if the address itself contains
    // the token.
    for (size_t at = text.find(kBaseToken); at != std::string::npos; at = text.find(kBaseToken, at + base.size()))
        text.replace(at, kBaseToken.size(), base);
    value = text;
}

// `bytes` is left untouched when the file cannot be opened. An empty file counts as read: copying
// nothing sets the failure flag on `text`, not on `in`.
bool ReadBytes(const fs::path& file, std::string& bytes) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return false;
    std::ostringstream text;
    text << in.rdbuf();
    bytes = text.str();
    return bool(in) || in.eof();
}

// Expects `base` without a trailing slash, since the paths are appended with their own.
std::string Readme(const ExportOptions& options, const std::string& base) {
    return "# Dead Axle remote documents\n"
           "\n"
           "Exported by `deadaxle-backend --export` for the address " + base + " (geolocation answer: " +
           options.country + ").\n"
           "Serve this folder as it is at that address; the documents name their pictures and\n"
           "promotion documents by it, so a tree for another address is exported anew.\n"
           "\n"
           "Point a build at it:\n"
           "\n"
           "    deadaxle --settings-url " + base + "/settings.json \\\n"
           "             --local-promo-url " + base + "/promo/local.json \\\n"
           "             --random-promo-url " + base + "/promo/random.json\n"
           "\n"
           "The documents hold the blocks of every region (US, TR, OTHER and their promotions);\n"
           "the game picks its block by the region it stored, so this one tree serves every\n"
           "region. `geolocation` answers one country for everybody: it is for staging and\n"
           "tests; players are located by a real IP geolocation service.\n"
           "\n"
           "## Serving\n"
           "\n"
           "| Path | Content-Type | Cache-Control |\n"
           "|---|---|---|\n"
           "| `*.json` | `application/json` | `public, max-age=300` |\n"
           "| `*.png` | `image/png` | `public, max-age=86400` |\n"
           "| `geolocation` | `application/json` | `no-store` |\n"
           "| `links/*` | `text/html` | `public, max-age=3600` |\n"
           "\n"
           "- Documents go out uncompressed (the game asks for no compression): switch gzip and\n"
           "  brotli off for them. Pictures are PNG and gain nothing from compression.\n"
           "- A changed document reaches players within the documents' max-age; a changed\n"
           "  picture should get a new name, since pictures are cached for a day.\n"
           "- Serve over HTTPS with a certificate the players' systems trust; the game verifies\n"
           "  TLS and follows few redirects, so give the final https address, not one that\n"
           "  redirects.\n"
           "- Answer GET and HEAD only; this README need not be published.\n"
           "\n"
           "The repository's nginx configuration (tools/backend/nginx/deadaxle-static.conf)\n"
           "sets all of this; include it in a server block that sets `listen` and `root`.\n";
}

}  // namespace

// Removes all trailing slashes, so "host/a//" becomes "host/a" and an appended "/settings.json"
// gets exactly one.
std::string TrimBaseUrl(std::string_view url) {
    while (url.ends_with('/')) url.remove_suffix(1);
    return std::string(url);
}

bool IsValidBaseUrl(std::string_view url) {
    const std::string trimmed = TrimBaseUrl(url);
    std::string_view rest = trimmed;
    if (rest.starts_with("https://")) rest.remove_prefix(8);
    else if (rest.starts_with("http://")) rest.remove_prefix(7);
    else return false;
    // After the scheme a host must follow; a third slash would mean an empty one.
    if (rest.empty() || rest.front() == '/') return false;
    // Paths are appended to the address, so a '?' or '#' in it would push them into the query or
    // fragment. The cast keeps bytes from 0x80 up from comparing as negative, and so as control
    // characters, where char is signed.
    return std::none_of(rest.begin(), rest.end(), [](char c) {
        return static_cast<unsigned char>(c) <= ' ' || c == 0x7f || c == '?' || c == '#' || c == '"' || c == '\\';
    });
}

namespace {

// What is wrong with the options, or nothing.
std::string OptionsProblem(const ExportOptions& options) {
    // Checks run in order and the first problem is returned; empty text means none.
    if (!IsValidBaseUrl(options.baseUrl))
        return "the base address \"" + options.baseUrl + "\" is not an http or https address with a host";
    if (!IsValidCountry(options.country)) return "the country \"" + options.country + "\" is not 1 to 8 letters or none";
    std::error_code ec;
    if (!fs::is_directory(options.root, ec)) return "the content folder " + options.root.string() + " does not exist";
    // A missing target is fine, as WriteTree creates it. Requiring an existing one to be empty
    // keeps old files from mixing with the new tree.
    if (fs::exists(options.dir, ec) && (!fs::is_directory(options.dir, ec) || !fs::is_empty(options.dir, ec)))
        return options.dir.string() + " is not an empty folder; give a new or empty one";
    return {};
}

// The content's files the backend serves, by path, in order.
bool ListServed(const fs::path& root, std::vector<std::string>& served, std::string& error) {
    std::error_code ec;
    // increment(ec) reports a failed step through `ec` instead of throwing; the loop then ends and
    // the check below turns it into an error.
    for (auto it = fs::recursive_directory_iterator(root, ec); !ec && it != fs::end(it); it.increment(ec)) {
        if (!it->is_regular_file(ec)) continue;
        // generic_string gives '/' on every platform, the form that FileOfPath and the document
        // references use.
        const std::string path = it->path().lexically_relative(root).generic_string();
        bool isJson = false;
        // Files the backend would answer with 404, such as "notes.txt" or a name with a space, are
        // left out without a warning.
        if (!FileOfPath("/" + path, isJson).empty()) served.push_back(path);
    }
    if (ec) {
        error = "cannot walk " + root.string() + ": " + ec.message();
        return false;
    }
    // Directory order is unspecified. Sorting makes exports repeatable, and the binary search in
    // ExportStaticTree depends on it.
    std::sort(served.begin(), served.end());
    return true;
}

// Each served file as the tree holds it: documents with their addresses under
// `base` (noted in `refs`), the rest as they are.
bool ReadServed(const fs::path& root, const std::vector<std::string>& served, const std::string& base,
                std::vector<TreeFile>& tree, References& refs, std::string& error) {
    for (const std::string& path : served) {
        TreeFile file{path, {}};
        if (!ReadBytes(root / path, file.bytes)) {
            error = "cannot read " + (root / path).string();
            return false;
        }
        bool isJson = false;
        // Called only for `isJson`; ListServed has already accepted the path.
        FileOfPath("/" + path, isJson);
        if (isJson) {
            try {
                // The ordered type keeps the keys in the order of the source document. The catch
                // below also covers dump, which throws on text that is not valid UTF-8.
                auto document = nlohmann::ordered_json::parse(file.bytes);
                Rewrite(document, base, path, refs);
                // Documents are laid out anew with two spaces, so their bytes can differ from the
                // source even without a token.
                file.bytes = document.dump(2) + "\n";
            } catch (const nlohmann::json::exception& e) {
                error = (root / path).string() + " is not a JSON document: " + e.what();
                return false;
            }
        }
        tree.push_back(std::move(file));
    }
    return true;
}

bool WriteTree(const fs::path& dir, const std::vector<TreeFile>& tree, ExportResult& result) {
    std::error_code ec;
    for (const TreeFile& file : tree) {
        const fs::path target = dir / file.path;
        fs::create_directories(target.parent_path(), ec);
        std::ofstream out(target, std::ios::binary | std::ios::trunc);
        out << file.bytes;
        // Closed before the test, so a failure while flushing the last bytes is seen as well.
        out.close();
        if (ec || !out) {
            result.error = "cannot write " + target.string() + (ec ? ": " + ec.message() : std::string());
            return false;
        }
        // Added only after a successful write, so on an error the list shows which files are
        // already on disk.
        result.files.push_back(file.path);
    }
    return true;
}

}  // namespace

ExportResult ExportStaticTree(const ExportOptions& options) {
    ExportResult result;
    result.error = OptionsProblem(options);
    if (!result.error.empty()) return result;
    const std::string base = TrimBaseUrl(options.baseUrl);

    // Everything is read and checked first, so bad content leaves no half tree.
    std::vector<std::string> served;
    std::vector<TreeFile> tree;
    References refs;
    // The second call runs only if the first succeeded, and whichever fails has already filled in
    // the error.
    if (!ListServed(options.root, served, result.error) ||
        !ReadServed(options.root, served, base, tree, refs, result.error))
        return result;
    // Needs `served` sorted and the references complete, so it comes after both calls above.
    for (const auto& [file, document] : refs.fileUsers)
        if (!std::binary_search(served.begin(), served.end(), file))
            result.warnings.push_back(document + " names " + base + "/" + file + ", which the content lacks");
    // The live backend answers any plain link name, but plain files cannot, so a page is made for
    // each name the documents use.
    for (const std::string& name : refs.links) tree.push_back({"links/" + name, LinkPage(name)});
    tree.push_back({"geolocation", GeolocationReply(options.country)});
    if (!options.web.empty()) {
        for (const char* name : kWebPageFiles) {
            TreeFile file{std::string("play/") + name, {}};
            // Read before anything is written, so an incomplete browser build also leaves the
            // target folder untouched.
            if (!ReadBytes(options.web / name, file.bytes)) {
                result.error = "the browser build in " + options.web.string() + " lacks " + name +
                               " (cmake --workflow --preset web builds it)";
                return result;
            }
            tree.push_back(std::move(file));
        }
    }
    tree.push_back({"README.md", Readme(options, base)});
    // The first step that touches the target folder; a failure here can leave part of the tree
    // behind.
    result.ok = WriteTree(options.dir, tree, result);
    return result;
}

}  // namespace backend
