/*
 * Reads a skinned model from .x bytes, poses it by time and draws it, or a photograph, through
 * Direct3D 8. parseTree turns each accepted form into one XNode tree, ModelBuilder makes frames,
 * meshes, bones and animations of it, and makeContainers converts the meshes into device buffers.
 * setTime writes the frames' local matrices; render then combines them and walks the frames to
 * draw. init and load may come in either order, as init converts the meshes of a model loaded
 * earlier. Containers point into the element, so they must be released before it is replaced.
 */
#include "weaponbook/skinnedmodel.h"

#include "framework/bitmap.h"
#include "framework/error.h"
#include "framework/file.h"
#include "weaponbook/bookdata.h"
#include "weaponbook/blendedmesh.h"
#include "weaponbook/d3d8api.h"
#include "weaponbook/picturefile.h"
#include "weaponbook/shaderasm.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>

#include <zlib.h>

using namespace vnq3d;

namespace {

// Caps both the file as read by load and the size a compressed file may expand to.
constexpr std::size_t kMaxModelBytes = 8u << 20;
// The upper limit for each value that ModelBuilder::count reads, which includes vertex indexes and
// key times, and for the length of a binary number list.
constexpr std::size_t kMaxCount = 1u << 20;

// ---- The text form: a tree of named objects holding numbers, strings,
// child objects and references to other objects by name.
struct XNode {
    std::string type;
    std::string name;
    // All numbers of the object in one flat run, without the separators or any grouping, so the
    // builder must know the layout of each object type to find its values.
    std::vector<double> numbers;
    std::vector<std::string> strings;
    std::vector<std::string> references;
    std::vector<XNode> children;
};

// A recursive descent over the text with one shared position, pos_, which each method leaves just
// behind what it consumed. Errors are noted in problem_ with their line, and parse hands them to
// the caller. The text is held by reference and must outlive the reader.
class XReader {
public:
    explicit XReader(const std::string& text) : s_(text) {}

    bool parse(std::vector<XNode>& top, std::string& error)
    {
        // The first 16 bytes are the header, which parseTree has already checked.
        pos_ = 16;
        while (skipSpace()) {
            if (atWord("template")) {
                if (!skipTemplate()) return fail(error, problem_);
                continue;
            }
            XNode node;
            if (!object(node, 0)) return fail(error, problem_);
            top.push_back(std::move(node));
        }
        return true;
    }

private:
    bool fail(std::string& error, const std::string& text)
    {
        error = text;
        return false;
    }

    // Commas and semicolons count as blanks, so "1.0;2.0;;" is simply two numbers. Returns false
    // at the end of the text; callers rely on that before they read s_[pos_].
    bool skipSpace()
    {
        for (;;) {
            while (pos_ < s_.size() && (std::isspace(static_cast<unsigned char>(s_[pos_])) || s_[pos_] == ',' ||
                                        s_[pos_] == ';'))
                ++pos_;
            if (pos_ < s_.size() && (s_[pos_] == '#' || (s_[pos_] == '/' && pos_ + 1 < s_.size() && s_[pos_ + 1] == '/'))) {
                while (pos_ < s_.size() && s_[pos_] != '\n') ++pos_;
                continue;
            }
            return pos_ < s_.size();
        }
    }

    // The character after the word must not belong to a name, or an object type that merely begins
    // with "template" would be skipped.
    bool atWord(const char* word) const
    {
        const std::size_t n = std::strlen(word);
        return s_.compare(pos_, n, word) == 0 && (pos_ + n >= s_.size() || !isNameChar(s_[pos_ + n]));
    }

    // A template declaration describes a form of data and holds none: its
    // members, identifier and restrictions are passed over whole.
    bool skipTemplate()
    {
        const std::size_t open = s_.find('{', pos_);
        if (open == std::string::npos) return problemAt("テンプレートの { がありません");
        int depth = 0;
        // Starts on the opening brace itself, so depth is 1 after the first step and the matching
        // brace brings it back to 0.
        for (pos_ = open; pos_ < s_.size(); ++pos_) {
            if (s_[pos_] == '{') ++depth;
            if (s_[pos_] == '}' && --depth == 0) {
                ++pos_;
                return true;
            }
        }
        return problemAt("テンプレートの } がないままファイルが終わっています");
    }

    // An identifier "<...>" that an object or a reference may carry.
    bool skipGuid()
    {
        const std::size_t end = s_.find('>', pos_);
        // An identifier of 36 characters has its closing mark 37 places on, within the limit. The
        // limit keeps a missing mark from swallowing the data up to some later '>'.
        if (end == std::string::npos || end - pos_ > 40) return problemAt("識別子 <...> が閉じていません");
        pos_ = end + 1;
        return true;
    }

    static bool isNameChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-' || c == '.'; }

    std::string name()
    {
        std::size_t start = pos_;
        while (pos_ < s_.size() && isNameChar(s_[pos_])) ++pos_;
        return s_.substr(start, pos_ - start);
    }

    bool problemAt(const char* what)
    {
        int line = 1;
        // The line is counted from the start only when something fails, so normal reading carries
        // no line counter.
        for (std::size_t i = 0; i < pos_ && i < s_.size(); ++i)
            if (s_[i] == '\n') ++line;
        problem_ = std::string(what) + " (" + std::to_string(line) + " 行目)";
        return false;
    }

    // Reads "Type Name { ... }", where the name may be absent, and calls itself for objects
    // inside. The caller must have skipped blanks and know that pos_ is inside the text. Values of
    // different kinds go to separate lists, so their order relative to each other is lost.
    bool object(XNode& node, int depth)
    {
        // Bounds the recursion, so that deeply nested input ends in an error and not in a stack
        // overflow.
        if (depth > 64) return problemAt("入れ子が深すぎます");
        if (!std::isalpha(static_cast<unsigned char>(s_[pos_])) && s_[pos_] != '_') return problemAt("オブジェクト名がありません");
        node.type = name();
        skipSpace();
        if (pos_ < s_.size() && s_[pos_] != '{') node.name = name();
        skipSpace();
        if (pos_ >= s_.size() || s_[pos_] != '{') return problemAt("{ がありません");
        ++pos_;
        for (;;) {
            if (!skipSpace()) return problemAt("} がないままファイルが終わっています");
            const char c = s_[pos_];
            if (c == '}') {
                ++pos_;
                return true;
            }
            if (c == '<') {
                if (!skipGuid()) return false;
            } else if (c == '{') {
                ++pos_;
                skipSpace();
                // A reference is written { Name }, with an identifier allowed after the name. Only
                // the name is kept, and the builder looks it up later.
                std::string ref = name();
                skipSpace();
                if (pos_ < s_.size() && s_[pos_] == '<') {
                    if (!skipGuid()) return false;
                    skipSpace();
                }
                if (pos_ >= s_.size() || s_[pos_] != '}' || ref.empty()) return problemAt("参照の書き方が正しくありません");
                ++pos_;
                node.references.push_back(ref);
            } else if (c == '"') {
                std::size_t end = s_.find('"', pos_ + 1);
                if (end == std::string::npos) return problemAt("文字列が閉じていません");
                node.strings.push_back(s_.substr(pos_ + 1, end - pos_ - 1));
                pos_ = end + 1;
            } else if (std::isdigit(static_cast<unsigned char>(c)) || c == '-' || c == '+' || c == '.') {
                char* end = nullptr;
                // c_str() ends in a zero, so strtod stops at the end of the text. A lone "-"
                // leaves end where it began, and a value such as 1e999 becomes infinite; both are
                // refused below.
                const double v = std::strtod(s_.c_str() + pos_, &end);
                if (end == s_.c_str() + pos_) return problemAt("数値が正しくありません");
                if (!std::isfinite(v)) return problemAt("数値が大きすぎます");
                pos_ = static_cast<std::size_t>(end - s_.c_str());
                node.numbers.push_back(v);
            } else if (std::isalpha(static_cast<unsigned char>(c)) || c == '_') {
                XNode child;
                if (!object(child, depth + 1)) return false;
                node.children.push_back(std::move(child));
            } else {
                return problemAt("読めない文字があります");
            }
        }
    }

    const std::string& s_;
    std::size_t pos_ = 0;
    std::string problem_;
};

// ---- The binary form: the same tree written as 16-bit tokens, names and
// strings with their lengths, numbers in lists of 32-bit integers and of
// floats (32 or 64 bits as the header says).
class XBinaryReader {
public:
    // Fills the same tree as XReader, so the builder need not know which form was read. doubles
    // changes only the width of the numbers in float lists.
    XBinaryReader(const std::string& bytes, bool doubles) : s_(bytes), doubles_(doubles) {}

    bool parse(std::vector<XNode>& top, std::string& error)
    {
        pos_ = 16;
        while (pos_ < s_.size()) {
            std::uint16_t token = 0;
            if (!peek(token)) return fail(error);
            if (token == kTemplate) {
                if (!skipTemplate()) return fail(error);
                continue;
            }
            XNode node;
            if (!object(node, 0)) return fail(error);
            top.push_back(std::move(node));
        }
        return true;
    }

private:
    enum : std::uint16_t {
        kName = 1, kString = 2, kInteger = 3, kGuid = 5, kIntegerList = 6, kFloatList = 7,
        kOpenBrace = 10, kCloseBrace = 11, kComma = 19, kSemicolon = 20, kTemplate = 31,
    };

    bool fail(std::string& error)
    {
        error = problem_.empty() ? "バイナリ形式の .x ファイルが壊れています" : problem_;
        error += " (" + std::to_string(pos_) + " バイト目)";
        return false;
    }

    // Keeps the first message. An inner failure such as a length past the file's end thus survives
    // the more general problem() calls of the methods around it.
    bool problem(const char* what)
    {
        if (problem_.empty()) problem_ = what;
        return false;
    }

    bool peek(std::uint16_t& token) const
    {
        if (pos_ + 2 > s_.size()) return false;
        // Copied byte by byte because a token may start at an odd position after a name. The bytes
        // are taken in the machine's own order, low byte first on Windows.
        std::memcpy(&token, s_.data() + pos_, 2);
        return true;
    }

    bool u16(std::uint16_t& v)
    {
        if (!peek(v)) return problem("トークンの途中でファイルが終わっています");
        pos_ += 2;
        return true;
    }

    bool u32(std::uint32_t& v)
    {
        if (pos_ + 4 > s_.size()) return problem("数値の途中でファイルが終わっています");
        std::memcpy(&v, s_.data() + pos_, 4);
        pos_ += 4;
        return true;
    }

    // A length-counted run of bytes that must lie inside the file.
    bool bytes(std::size_t count, std::string& out)
    {
        // pos_ never passes the size, so the subtraction cannot wrap, while pos_ + count could for
        // a huge length on a 32-bit build.
        if (count > s_.size() - pos_) return problem("名前、文字列か識別子の長さがファイルを越えています");
        out = s_.substr(pos_, count);
        pos_ += count;
        return true;
    }

    bool name(std::string& out)
    {
        std::uint32_t n = 0;
        return u32(n) && bytes(n, out);
    }

    bool skipTemplate()
    {
        // parse only peeked at the template token, so it is stepped over here.
        pos_ += 2;
        int depth = 0;
        for (;;) {
            std::uint16_t t = 0;
            if (!u16(t)) return false;
            std::string ignored;
            std::uint32_t n = 0;
            switch (t) {
            case kName: if (!name(ignored)) return false; break;
            // A string is laid out like a name, length first, so name reads it; the separator
            // token that follows is taken with it.
            case kString: if (!name(ignored) || !u16(t)) return false; break;
            case kInteger: if (!u32(n)) return false; break;
            case kGuid: if (!bytes(16, ignored)) return false; break;
            case kOpenBrace: ++depth; break;
            case kCloseBrace:
                if (--depth == 0) return true;
                break;
            // Tokens without data need no more than the two bytes already read.
            default: break;
            }
        }
    }

    bool object(XNode& node, int depth)
    {
        if (depth > 64) return problem("入れ子が深すぎます");
        std::uint16_t t = 0;
        if (!u16(t)) return false;
        if (t != kName) return problem("オブジェクト名がありません");
        if (!name(node.type) || node.type.empty()) return problem("オブジェクト名がありません");
        if (!u16(t)) return false;
        // Name and identifier are both optional. At each step t holds the token after the part
        // just read, so by the test below it must be the opening brace.
        if (t == kName) {
            if (!name(node.name) || !u16(t)) return false;
        }
        if (t == kGuid) {
            std::string guid;
            if (!bytes(16, guid) || !u16(t)) return false;
        }
        if (t != kOpenBrace) return problem("{ がありません");
        for (;;) {
            // Peeks and does not consume, because a child object must find its own name token when
            // object is called for it. The other cases step over the token themselves.
            if (!peek(t)) return problem("} がないままファイルが終わっています");
            switch (t) {
            case kCloseBrace: pos_ += 2; return true;
            case kName: {
                XNode child;
                if (!object(child, depth + 1)) return false;
                node.children.push_back(std::move(child));
                break;
            }
            case kOpenBrace: {
                pos_ += 2;
                std::string ref;
                if (!u16(t) || t != kName || !name(ref) || ref.empty()) return problem("参照の書き方が正しくありません");
                if (!u16(t)) return false;
                if (t == kGuid) {
                    std::string guid;
                    if (!bytes(16, guid) || !u16(t)) return false;
                }
                if (t != kCloseBrace) return problem("参照の書き方が正しくありません");
                node.references.push_back(ref);
                break;
            }
            case kString: {
                pos_ += 2;
                std::string text;
                if (!name(text) || !u16(t)) return false;
                // The separator is required here, unlike in the text form, where it is a mere
                // blank.
                if (t != kSemicolon && t != kComma) return problem("文字列の後に区切りがありません");
                node.strings.push_back(text);
                break;
            }
            case kInteger: {
                pos_ += 2;
                std::uint32_t v = 0;
                if (!u32(v)) return false;
                node.numbers.push_back(v);
                break;
            }
            case kIntegerList:
            case kFloatList: {
                pos_ += 2;
                std::uint32_t n = 0;
                if (!u32(n)) return false;
                const std::size_t size = t == kIntegerList ? 4 : doubles_ ? 8 : 4;
                // The count is limited first, so the product stays small enough not to overflow.
                // Ten doubles, for instance, need 80 bytes left in the file.
                if (n > kMaxCount || n * size > s_.size() - pos_) return problem("数値の並びの長さがファイルを越えています");
                for (std::uint32_t k = 0; k < n; ++k, pos_ += size) {
                    if (t == kIntegerList) {
                        std::uint32_t v;
                        std::memcpy(&v, s_.data() + pos_, 4);
                        // A double holds each 32-bit integer exactly, so indexes survive the
                        // common number list unchanged.
                        node.numbers.push_back(v);
                    } else if (doubles_) {
                        double v;
                        std::memcpy(&v, s_.data() + pos_, 8);
                        if (!std::isfinite(v)) return problem("数値が大きすぎます");
                        node.numbers.push_back(v);
                    } else {
                        float v;
                        std::memcpy(&v, s_.data() + pos_, 4);
                        if (!std::isfinite(v)) return problem("数値が大きすぎます");
                        node.numbers.push_back(v);
                    }
                }
                break;
            }
            case kComma:
            case kSemicolon: pos_ += 2; break;
            default: return problem("読めないトークンがあります");
            }
        }
    }

    const std::string& s_;
    bool doubles_;
    std::size_t pos_ = 16;
    std::string problem_;
};

// The compressed forms: after the header, the size of the whole file once
// expanded (header included), then blocks of at most 32 KB, each a u16 of
// its expanded size, a u16 of its stored size and the stored bytes: "CK"
// and a deflate stream that may look back into the blocks before it.
bool expandBlocks(const std::string& s, std::string& out, std::string& error)
{
    // The casts to unsigned char stop bytes from 0x80 up being widened with their sign. Low byte
    // first: 0x00, 0x80 is 32768.
    auto u16At = [&](std::size_t at) { return static_cast<unsigned>(static_cast<unsigned char>(s[at])) |
                                              static_cast<unsigned>(static_cast<unsigned char>(s[at + 1])) << 8; };
    if (s.size() < 20) {
        error = "圧縮された .x ファイルが短すぎます";
        return false;
    }
    std::uint32_t whole = 0;
    std::memcpy(&whole, s.data() + 16, 4);
    // Since each block is checked against whole before out grows, this limit also bounds the
    // memory used.
    if (whole < 16 || whole > kMaxModelBytes) {
        error = "圧縮された .x ファイルの展開後の大きさ " + std::to_string(whole) + " が正しくありません";
        return false;
    }
    // The header goes in front uncompressed, so positions in out are file positions, and the 16
    // below means "no expanded data yet".
    out.assign(s, 0, 16);
    z_stream z{};
    // The negative window size selects raw deflate data, without the zlib header and checksum.
    if (inflateInit2(&z, -MAX_WBITS) != Z_OK) {
        error = "展開の用意ができません";
        return false;
    }
    std::size_t at = 20;
    bool ok = true;
    while (ok && at < s.size()) {
        // Four bytes of sizes and the two of "CK" must be there before any of them is read.
        if (at + 6 > s.size()) {
            error = "圧縮ブロックの見出しの途中でファイルが終わっています";
            ok = false;
            break;
        }
        const unsigned expanded = u16At(at), stored = u16At(at + 2);
        at += 4;
        if (stored < 2 || stored > s.size() - at || s.compare(at, 2, "CK") != 0 || expanded == 0 || expanded > 32768 ||
            out.size() + expanded > whole) {
            error = "圧縮ブロックが壊れています (" + std::to_string(at) + " バイト目)";
            ok = false;
            break;
        }
        const std::size_t start = out.size();
        out.resize(start + expanded);
        // Each block is a deflate stream of its own. The reset would forget the earlier output, so
        // up to 32768 bytes of it are handed back as the dictionary. After a first block of 1000
        // bytes, start is 1016 and look is 1000: the header is left out because it was never
        // compressed.
        inflateReset(&z);
        if (start > 16) {
            const std::size_t look = std::min<std::size_t>(start - 16, 32768);
            inflateSetDictionary(&z, reinterpret_cast<const Bytef*>(out.data() + start - look), static_cast<uInt>(look));
        }
        z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(s.data() + at + 2));
        z.avail_in = stored - 2;
        z.next_out = reinterpret_cast<Bytef*>(out.data() + start);
        z.avail_out = expanded;
        const int r = inflate(&z, Z_FINISH);
        // The stream must end and fill its announced size exactly; a short block would leave zero
        // bytes in the text.
        if (r != Z_STREAM_END || z.avail_out != 0) {
            error = "圧縮ブロックを展開できません (" + std::to_string(at) + " バイト目)";
            ok = false;
        }
        // stored counts the "CK" mark too, and at stands on that mark, so this lands on the next
        // block's sizes.
        at += stored;
    }
    inflateEnd(&z);
    if (ok && out.size() != whole) {
        error = "圧縮された .x ファイルの展開後の大きさが合いません";
        ok = false;
    }
    return ok;
}

// Picks the reader from the 16-byte header: "xof " first, the form at byte 8 and the float size at
// byte 12. The version at byte 4 is not looked at.
bool parseTree(const std::string& compressedOrPlain, std::vector<XNode>& top, std::string& error)
{
    const std::string& in = compressedOrPlain;
    if (in.size() < 16 || in.compare(0, 4, "xof ") != 0) {
        error = "ファイルの形式が .x ではありません";
        return false;
    }
    std::string expanded;
    const std::string packed = in.substr(8, 4);
    if (packed == "tzip" || packed == "bzip") {
        if (!expandBlocks(in, expanded, error)) return false;
        // The expanded data still carries the compressed tag; replacing it lets the choice below
        // treat it as a plain file.
        expanded.replace(8, 4, packed == "tzip" ? "txt " : "bin ");
    }
    // A successful expansion holds at least the header, so an empty string can only mean that the
    // file was not compressed.
    const std::string& s = expanded.empty() ? in : expanded;
    const std::string format = s.substr(8, 4), floats = s.substr(12, 4);
    if (format == "txt ") return XReader(s).parse(top, error);
    if (format == "bin ") {
        if (floats != "0032" && floats != "0064") {
            error = "バイナリ形式の .x ファイルの数値の大きさ " + floats + " は読めません";
            return false;
        }
        return XBinaryReader(s, floats == "0064").parse(top, error);
    }
    error = "形式 " + format + " の .x ファイルは読めません (テキストかバイナリ、その圧縮形式だけです)";
    return false;
}

// ---- From the tree to the model.
class ModelBuilder {
public:
    ModelBuilder(ModelDrawElement& e, std::string& error) : element_(e), error_(error) {}

    // The order of the passes matters. Materials come first, so that a mesh may refer to one that
    // stands later in the file. Animations and bones come after all frames exist, because both are
    // resolved by frame name. namedMaterials_ points into top, which must stay unchanged until
    // build returns.
    bool build(const std::vector<XNode>& top)
    {
        for (const XNode& n : top)
            if (n.type == "Material" && !n.name.empty()) namedMaterials_[n.name] = &n;
        for (const XNode& n : top)
            if (!add(*element_.root, n)) return false;
        for (const XNode& n : top)
            if (n.type == "AnimationSet" || n.type == "Animation")
                if (!animations(n)) return false;
        return findBones(*element_.root);
    }

private:
    bool fail(const std::string& text)
    {
        error_ = text;
        return false;
    }

    // Adds one object to parent and recurses for frames. Object types not handled here are passed
    // over without an error.
    bool add(ModelFrame& parent, const XNode& n)
    {
        if (n.type == "Frame") {
            auto frame = std::make_unique<ModelFrame>();
            frame->name = n.name;
            for (const XNode& c : n.children)
                if (!add(*frame, c)) return false;
            addChild(parent, std::move(frame));
        } else if (n.type == "FrameTransformMatrix") {
            if (n.numbers.size() != 16) return fail("FrameTransformMatrix の値が 16 個ではありません");
            Matrix m{};
            // Row by row: value 5 goes to m[1][1], and values 12 to 14 are the translation in the
            // last row.
            for (int i = 0; i < 16; ++i) m.m[i / 4][i % 4] = static_cast<float>(n.numbers[i]);
            parent.localMatrix = m;
            // animate overwrites localMatrix; this copy keeps the file's translation for
            // animations that have no position keys.
            parent.originalMatrix = m;
        } else if (n.type == "Mesh") {
            ModelMesh mesh;
            if (!readMesh(n, mesh)) return false;
            // A frame's meshes stand in the reverse of their order in the file.
            parent.meshes.insert(parent.meshes.begin(), std::move(mesh));
        }
        return true;
    }

    // The first child loaded stays first; each later one goes right after
    // it, so children loaded as A, B, C stand as A, C, B.
    static void addChild(ModelFrame& parent, std::unique_ptr<ModelFrame> child)
    {
        const auto at = parent.children.empty() ? parent.children.end() : parent.children.begin() + 1;
        parent.children.insert(at, std::move(child));
    }

    // Numbers were kept as doubles, so every count or index goes through this test: it must exist,
    // be whole, not negative and within kMaxCount. Comparing before the cast matters, as
    // converting an out-of-range double is undefined.
    static bool count(const std::vector<double>& v, std::size_t at, std::size_t& out)
    {
        if (at >= v.size()) return false;
        const double d = v[at];
        if (d < 0 || d != std::floor(d) || d > static_cast<double>(kMaxCount)) return false;
        out = static_cast<std::size_t>(d);
        return true;
    }

    bool readMesh(const XNode& n, ModelMesh& mesh)
    {
        const std::vector<double>& v = n.numbers;
        std::size_t vertices = 0;
        // The run is the vertex count, three values a vertex, then the face count, for which the
        // last + 1 stands. With 4 vertices the face count is at index 13.
        if (!count(v, 0, vertices) || v.size() < 1 + 3 * vertices + 1) return fail("メッシュの頂点の数が正しくありません");
        mesh.name = n.name;
        for (std::size_t i = 0; i < vertices; ++i)
            mesh.positions.push_back({static_cast<float>(v[1 + 3 * i]), static_cast<float>(v[2 + 3 * i]),
                                      static_cast<float>(v[3 + 3 * i])});
        std::size_t at = 1 + 3 * vertices;
        std::size_t faces = 0;
        if (!count(v, at++, faces)) return fail("メッシュの面の数が正しくありません");
        std::vector<std::uint32_t> faceOfTriangle;
        for (std::size_t f = 0; f < faces; ++f) {
            std::size_t corners = 0;
            // After the increment, at is the face's first corner, so at + corners must not pass
            // the end.
            if (!count(v, at++, corners) || corners < 3 || at + corners > v.size())
                return fail("メッシュの面 " + std::to_string(f) + " が正しくありません");
            std::vector<std::uint32_t> idx;
            for (std::size_t k = 0; k < corners; ++k) {
                std::size_t i = 0;
                if (!count(v, at + k, i) || i >= vertices)
                    return fail("メッシュの面 " + std::to_string(f) + " の頂点番号が範囲外です");
                idx.push_back(static_cast<std::uint32_t>(i));
            }
            at += corners;
            // Cuts a face into a fan round its first corner: 0, 1, 2, 3 gives the triangles 0, 1,
            // 2 and 0, 2, 3. The face number is kept for each, because materials are assigned by
            // face.
            for (std::size_t k = 1; k + 1 < corners; ++k) {
                mesh.triangles.insert(mesh.triangles.end(), {idx[0], idx[k], idx[k + 1]});
                faceOfTriangle.push_back(static_cast<std::uint32_t>(f));
            }
        }
        std::vector<std::uint32_t> faceMaterial(faces, 0);
        for (const XNode& c : n.children) {
            if (c.type == "SkinWeights" && !readSkinWeights(c, vertices, mesh)) return false;
            if (c.type == "MeshTextureCoords" && !readTextureCoords(c, vertices, mesh)) return false;
            if (c.type != "MeshMaterialList") continue;
            if (!readMaterials(c, faces, faceMaterial, mesh)) return false;
        }
        // From here on a mesh has at least one material, on which drawMesh relies when it falls
        // back to material 0.
        if (mesh.materials.empty()) mesh.materials.push_back(ModelMaterial{});
        for (std::uint32_t f : faceOfTriangle) {
            std::uint32_t m = faceMaterial[f];
            // Tested only now, after all children were read, since the indexes and the materials
            // come from the same list object.
            if (m >= mesh.materials.size()) return fail("面の材質番号が範囲外です");
            mesh.triangleMaterial.push_back(m);
        }
        return true;
    }

    // MeshTextureCoords: the count (one per vertex) and the (u, v) pairs.
    bool readTextureCoords(const XNode& n, std::size_t vertices, ModelMesh& mesh)
    {
        std::size_t coords = 0;
        if (!count(n.numbers, 0, coords) || coords != vertices || n.numbers.size() != 1 + 2 * coords)
            return fail("MeshTextureCoords の数が頂点の数と合いません");
        mesh.textureCoords.clear();
        // A flat list of u, v, u, v. Having twice as many entries as positions is the later test
        // for a textured mesh.
        for (std::size_t i = 1; i < n.numbers.size(); ++i) mesh.textureCoords.push_back(static_cast<float>(n.numbers[i]));
        return true;
    }

    // SkinWeights: the bone's frame name, the count, the vertex indexes, the
    // weights and the 16 values of the offset matrix.
    bool readSkinWeights(const XNode& n, std::size_t vertices, ModelMesh& mesh)
    {
        if (n.strings.size() != 1 || n.strings[0].empty()) return fail("SkinWeights にボーンの名前がありません");
        ModelBone bone;
        bone.name = n.strings[0];
        for (const ModelBone& b : mesh.bones)
            if (b.name == bone.name) return fail("ボーン " + bone.name + " の SkinWeights が 2 つあります");
        std::size_t weights = 0;
        // With 3 weights there must be 23 numbers: the count, indexes at 1 to 3, weights at 4 to 6
        // and the matrix at 7 to 22.
        if (!count(n.numbers, 0, weights) || n.numbers.size() != 1 + 2 * weights + 16)
            return fail("ボーン " + bone.name + " の SkinWeights の数が正しくありません");
        for (std::size_t k = 0; k < weights; ++k) {
            std::size_t v = 0;
            if (!count(n.numbers, 1 + k, v) || v >= vertices)
                return fail("ボーン " + bone.name + " の頂点番号が範囲外です");
            const double w = n.numbers[1 + weights + k];
            // The small margin lets through a weight that rounding left just above 1.
            if (w < 0 || w > 1.0001) return fail("ボーン " + bone.name + " の重みが 0 から 1 の外です");
            bone.vertices.push_back(static_cast<std::uint32_t>(v));
            bone.weights.push_back(static_cast<float>(w));
        }
        for (int i = 0; i < 16; ++i) bone.offset.m[i / 4][i % 4] = static_cast<float>(n.numbers[1 + 2 * weights + i]);
        mesh.bones.push_back(std::move(bone));
        return true;
    }

    // Every bone must name a frame of the hierarchy: a vertex pulled by no
    // frame would have nowhere to go.
    bool findBones(ModelFrame& f)
    {
        for (ModelMesh& mesh : f.meshes)
            for (ModelBone& b : mesh.bones) {
                // Each frame is allocated on its own, so this pointer stays good when the whole
                // element is moved later.
                b.frame = findFrame(*element_.root, b.name);
                if (!b.frame) return fail("ボーン " + b.name + " のフレームが見つかりません");
            }
        for (auto& c : f.children)
            if (!findBones(*c)) return false;
        return true;
    }

    bool material(const XNode& n, ModelMaterial& m)
    {
        // Four diffuse values, the power, three specular and three emissive ones make 11.
        if (n.numbers.size() < 11) return fail("Material の値が足りません");
        for (int i = 0; i < 4; ++i) m.diffuse[i] = static_cast<float>(n.numbers[i]);
        m.power = static_cast<float>(n.numbers[4]);
        for (int i = 0; i < 3; ++i) m.specular[i] = static_cast<float>(n.numbers[5 + i]);
        for (int i = 0; i < 3; ++i) m.emissive[i] = static_cast<float>(n.numbers[8 + i]);
        for (const XNode& c : n.children) {
            if (c.type != "TextureFilename" && c.type != "TextureFileName") continue;
            if (c.strings.size() != 1 || c.strings[0].empty()) return fail("TextureFilename にファイル名がありません");
            const std::string& file = c.strings[0];
            // A bare file name of the model folder: no folder part, no way up.
            if (file.find_first_of("/\\:") != std::string::npos || file.find("..") != std::string::npos || file.size() > 64)
                return fail("テクスチャのファイル名 " + file + " はモデルのフォルダーの中の名前ではありません");
            m.textureFile = file;
        }
        return true;
    }

    // Fills the material of each face and the mesh's material list. Materials written inside the
    // list object get the first indexes and those referred to by name the following ones, whatever
    // their order in the text.
    bool readMaterials(const XNode& n, std::size_t faces, std::vector<std::uint32_t>& faceMaterial, ModelMesh& mesh)
    {
        std::size_t materials = 0, indexes = 0;
        if (!count(n.numbers, 0, materials) || !count(n.numbers, 1, indexes) || n.numbers.size() < 2 + indexes)
            return fail("MeshMaterialList の数が正しくありません");
        for (std::size_t f = 0; f < faces; ++f) {
            // A shorter list repeats its last index, as the form allows.
            std::size_t k = indexes == 0 ? 0 : f < indexes ? f : indexes - 1;
            std::size_t m = 0;
            // With indexes 2, 0 and four faces, the faces get materials 2, 0, 0, 0. With no
            // indexes at all, every face gets material 0.
            if (indexes && !count(n.numbers, 2 + k, m)) return fail("MeshMaterialList の材質番号が正しくありません");
            faceMaterial[f] = static_cast<std::uint32_t>(m);
        }
        for (const XNode& c : n.children) {
            if (c.type != "Material") continue;
            ModelMaterial m;
            if (!material(c, m)) return false;
            mesh.materials.push_back(m);
        }
        for (const std::string& ref : n.references) {
            auto found = namedMaterials_.find(ref);
            if (found == namedMaterials_.end()) return fail("材質 " + ref + " が見つかりません");
            ModelMaterial m;
            if (!material(*found->second, m)) return false;
            mesh.materials.push_back(m);
        }
        if (mesh.materials.size() != materials) return fail("MeshMaterialList の材質の数が合いません");
        return true;
    }

    // Searches depth first and takes the first match. Frames without a name are never found, so
    // the root made by parseModelText cannot be a target.
    static ModelFrame* findFrame(ModelFrame& f, const std::string& name)
    {
        if (!f.name.empty() && f.name == name) return &f;
        for (auto& c : f.children)
            if (ModelFrame* found = findFrame(*c, name)) return found;
        return nullptr;
    }

    // An Animation may stand in a set or directly at the top of the file; either way it ends up in
    // the one list that setTime plays.
    bool animations(const XNode& n)
    {
        if (n.type == "AnimationSet") {
            for (const XNode& c : n.children)
                if (c.type == "Animation" && !animation(c)) return false;
            return true;
        }
        return animation(n);
    }

    bool animation(const XNode& n)
    {
        ModelAnimation a;
        // The target frame is given as a reference. None or several would leave open which frame
        // to move.
        if (n.references.size() != 1) return fail("アニメーションが動かすフレームを 1 つ名指ししていません");
        a.target = findFrame(*element_.root, n.references[0]);
        if (!a.target) return fail("アニメーションのフレーム " + n.references[0] + " が見つかりません");
        for (const XNode& c : n.children) {
            if (c.type != "AnimationKey") continue;
            if (!keys(c, a)) return false;
        }
        element_.animations.push_back(std::move(a));
        return true;
    }

    bool keys(const XNode& n, ModelAnimation& a)
    {
        const std::vector<double>& v = n.numbers;
        std::size_t type = 0, keyCount = 0;
        if (!count(v, 0, type) || !count(v, 1, keyCount) || keyCount == 0) return fail("AnimationKey の数が正しくありません");
        // Values a record by key type: rotation 4, scale 3, position 3, type 3 not accepted,
        // matrix 16.
        const std::size_t values[5] = {4, 3, 3, 0, 16};
        if (type > 4 || type == 3) return fail("AnimationKey の種類 " + std::to_string(type) + " は使えません");
        const bool taken[5] = {!a.rotationKeys.empty(), !a.scaleKeys.empty(), !a.positionKeys.empty(), false,
                               !a.matrixKeys.empty()};
        // A second list would be appended behind the first and could break the rising times that
        // findKeySpan needs.
        if (taken[type]) return fail("同じ種類の AnimationKey が 2 つあります");
        std::size_t at = 2;
        std::uint32_t lastTime = 0;
        for (std::size_t k = 0; k < keyCount; ++k) {
            // Each record is read with the size of its key type; the value
            // count the record gives is not looked at.
            const std::size_t n2 = values[type];
            std::size_t time = 0;
            // A record is the time, the value count and the values. Rotation records take 6
            // numbers and so start at 2, 8, 14 and on.
            if (!count(v, at, time) || at + 2 + n2 > v.size())
                return fail("AnimationKey のキー " + std::to_string(k) + " が正しくありません");
            // Equal times are allowed; findKeySpan gives a span of no length the fraction 0.
            if (k > 0 && time < lastTime) return fail("AnimationKey の時刻が順に並んでいません");
            lastTime = static_cast<std::uint32_t>(time);
            const double* p = &v[at + 2];
            const auto t = static_cast<std::uint32_t>(time);
            auto f = [&](int i) { return static_cast<float>(p[i]); };
            switch (type) {
            // The file puts w first; here it goes last.
            case 0: a.rotationKeys.push_back({t, {f(1), f(2), f(3), f(0)}}); break;
            case 1: a.scaleKeys.push_back({t, {f(0), f(1), f(2)}}); break;
            case 2: a.positionKeys.push_back({t, {f(0), f(1), f(2)}}); break;
            default: {
                Matrix m{};
                for (int i = 0; i < 16; ++i) m.m[i / 4][i % 4] = f(i);
                a.matrixKeys.push_back({t, m});
            }
            }
            at += 2 + n2;
        }
        return true;
    }

    ModelDrawElement& element_;
    std::string& error_;
    std::map<std::string, const XNode*> namedMaterials_;
};

void sumVertices(const ModelFrame& f, const Matrix& parent, Vec3& sum, int& counted, const Vec3* centre,
                 float& farthest)
{
    // Matrices act on row vectors, so the frame's own one stands on the left and is applied first.
    const Matrix m = multiply(f.localMatrix, parent);
    for (const ModelMesh& mesh : f.meshes)
        for (const Vec3& p : mesh.positions) {
            // Points exactly at the mesh's origin are left out of both passes, so they shift
            // neither the centre nor the radius.
            if (p.x == 0 && p.y == 0 && p.z == 0) continue;
            const Vec3 w = transformCoord(p, m);
            if (centre) {
                const Vec3 d{w.x - centre->x, w.y - centre->y, w.z - centre->z};
                // Squared distances are enough for the comparison; measure takes the one root at
                // the end.
                farthest = std::max(farthest, dot(d, d));
            } else {
                sum = {sum.x + w.x, sum.y + w.y, sum.z + w.z};
                ++counted;
            }
        }
    for (const auto& c : f.children) sumVertices(*c, m, sum, counted, centre, farthest);
}

// Finds the middle and extent of the model in the pose the file gives. The first pass adds up the
// points for the mean, the second, told by a non-null centre, looks for the farthest one. Points
// at x = 1 and x = 3 give centre 2 and radius 1. Without counted points the radius is 0, for which
// setProjection has a substitute.
void measure(ModelDrawElement& e)
{
    Vec3 sum;
    int counted = 0;
    float farthest = 0;
    sumVertices(*e.root, identity(), sum, counted, nullptr, farthest);
    e.centre = {};
    if (counted > 0) {
        e.centre = {sum.x / counted, sum.y / counted, sum.z / counted};
        sumVertices(*e.root, identity(), sum, counted, &e.centre, farthest);
    }
    e.radius = std::sqrt(farthest);
}

// Passes each frame's finished matrix down as the parent of its children, so the offset that
// updateFrames sets on the root reaches the whole tree. Local matrices must be final before this
// runs.
void combine(ModelFrame& f, const Matrix& parent)
{
    f.combinedMatrix = multiply(multiply(f.localMatrix, parent), f.offsetMatrix);
    for (auto& c : f.children) combine(*c, f.combinedMatrix);
}

// The field order is fixed by kQuadFvf: four floats of screen position, the colour, one pair of
// texture coordinates. The size is also the stride given to the device, hence the assertion.
struct ScreenVertex {
    float x, y, z, rhw;
    DWORD colour;
    float u, v;
};
static_assert(sizeof(ScreenVertex) == 28);

}  // namespace

// Works out on the processor where each vertex stands in the current pose. It reads
// combinedMatrix, so updateFrames must have run. Without bones the whole mesh follows its frame.
void posedPositions(const ModelMesh& mesh, const Matrix& frameCombined, std::vector<Vec3>& out)
{
    out.assign(mesh.positions.size(), Vec3{});
    if (mesh.bones.empty()) {
        for (std::size_t i = 0; i < out.size(); ++i) out[i] = transformCoord(mesh.positions[i], frameCombined);
        return;
    }
    std::vector<char> pulled(out.size(), 0);
    for (const ModelBone& b : mesh.bones) {
        if (!b.frame) continue;
        const Matrix m = multiply(b.offset, b.frame->combinedMatrix);
        for (std::size_t k = 0; k < b.vertices.size(); ++k) {
            const std::uint32_t v = b.vertices[k];
            if (v >= out.size()) continue;
            const Vec3 p = transformCoord(mesh.positions[v], m);
            const float w = b.weights[k];
            // The sum of the bones' results by weight: a vertex with 0.75 at x = 4 and 0.25 at x =
            // 8 comes to x = 5. Weights are used as they are, not scaled to a sum of 1.
            out[v] = {out[v].x + w * p.x, out[v].y + w * p.y, out[v].z + w * p.z};
            pulled[v] = 1;
        }
    }
    // A vertex that no bone names would otherwise stay at the origin, so it follows the mesh's
    // frame, as setPalette also arranges for drawing.
    for (std::size_t i = 0; i < out.size(); ++i)
        if (!pulled[i]) out[i] = transformCoord(mesh.positions[i], frameCombined);
}

// Finds the two keys around a time. times points to the time in the first key and stride is the
// size of a whole key, so one function serves all key types. The times must not fall. With no
// keys, the default span comes back.
KeySpan findKeySpan(const std::uint32_t* times, std::size_t count, std::size_t stride, float time)
{
    KeySpan span;
    if (count == 0) return span;
    auto timeOf = [&](std::size_t k) {
        return *reinterpret_cast<const std::uint32_t*>(reinterpret_cast<const char*>(times) + k * stride);
    };
    const float last = static_cast<float>(timeOf(count - 1));
    // Wraps the time so that the motion repeats after the last key. With keys at 0, 10 and 30,
    // time 35 becomes 5, which gives keys 0 and 1 and the fraction 0.5.
    const float t = last > 0 ? std::fmod(time, last) : 0.0f;
    std::size_t next = 0;
    while (next < count && static_cast<float>(timeOf(next)) <= t) ++next;
    if (next == count) return span;  // only when the last key's time is 0
    span.next = next;
    // Before the first key both ends are key 0 and the fraction is 0, so the first pose is held.
    span.prev = next == 0 ? 0 : next - 1;
    const float a = static_cast<float>(timeOf(span.prev)), b = static_cast<float>(timeOf(span.next));
    span.fraction = b == a ? 0.0f : (t - a) / (b - a);
    return span;
}

// Builds into a separate element and moves it over only when all went well, so on failure the
// caller's element is untouched. E_FAIL means the bytes could not be read as a tree, E_INVALIDARG
// that the tree makes no valid model.
HRESULT parseModelText(const std::string& text, const std::string& fileName, ModelDrawElement& element,
                       std::string& error)
{
    std::vector<XNode> top;
    if (!parseTree(text, top, error)) return E_FAIL;
    auto built = std::make_unique<ModelDrawElement>();
    built->root = std::make_unique<ModelFrame>();
    ModelBuilder builder(*built, error);
    if (!builder.build(top)) return E_INVALIDARG;
    built->fileName = fileName;
    measure(*built);
    element = std::move(*built);
    return S_OK;
}

// The one shared model, constructed at the first call.
VNQCSkinnedModel& theModel()
{
    static VNQCSkinnedModel model;
    return model;
}

// The device's side of one mesh. source and frame point into the loaded element and do not own it.
// The buffers are given back by release(), which releaseContainers calls before it drops a
// container.
struct ModelMeshContainer {
    const ModelMesh* source = nullptr;
    const ModelFrame* frame = nullptr;
    bool skinned = false;
    // 3 once converted for drawing, 4 after the device objects went.
    int method = 4;
    // The largest number of bones that pull one vertex, from 1 up; less one, it is the index into
    // vertexShaders_.
    int maxFaceInfluences = 1;
    std::unique_ptr<vnqskin::BlendedMesh> mesh;
    void* vertexBuffer = nullptr;
    void* indexBuffer = nullptr;

    void release()
    {
        d3d8::release(vertexBuffer);
        d3d8::release(indexBuffer);
        vertexBuffer = indexBuffer = nullptr;
        // Marks the container as unconverted, which makes drawFrame call generateMesh again.
        method = 4;
    }
};

namespace {

constexpr int kMethodIndexedShader = 3;
constexpr DWORD kQuadFvf = d3d8::FvfXyzRhw | d3d8::FvfDiffuse | d3d8::FvfTex1;
constexpr DWORD kRigidFvf = vnqskin::FvfXyz | vnqskin::FvfNormal | vnqskin::FvfTex1;

// count is in registers of four floats, so values must hold 4 * count floats.
void setConstant(void* device, DWORD reg, const float* values, DWORD count)
{
    d3d8::call(device, d3d8::DevSetVertexShaderConstant, reg, static_cast<const void*>(values), count);
}

// A buffer of the device filled with bytes; null when it cannot be made.
void* filledBuffer(void* device, int createSlot, const void* bytes, UINT size, DWORD usage, std::uint32_t formatOrFvf,
                   std::uint32_t pool)
{
    // Creating a vertex buffer and an index buffer takes the same list of arguments, so createSlot
    // alone tells them apart; the lock and unlock slots are shared as well.
    void* buffer = nullptr;
    if (FAILED(d3d8::call(device, createSlot, size, usage, formatOrFvf, pool, &buffer)) || !buffer) return nullptr;
    BYTE* at = nullptr;
    if (FAILED(d3d8::call(buffer, d3d8::BufLock, 0u, size, &at, DWORD{0})) || !at) {
        d3d8::release(buffer);
        return nullptr;
    }
    std::memcpy(at, bytes, size);
    d3d8::call(buffer, d3d8::BufUnlock);
    return buffer;
}

}  // namespace

// Defined here and not in the header because the containers are held by unique_ptr, whose
// destructor needs the full ModelMeshContainer type.
VNQCSkinnedModel::VNQCSkinnedModel() = default;
VNQCSkinnedModel::~VNQCSkinnedModel() = default;

HRESULT VNQCSkinnedModel::init(DWORD startTime, void* device, DWORD vertexShaderVersion)
{
    using namespace d3d8;
    // The zero of the animation clock; setTime measures from it.
    startTime_ = startTime;
    device_ = device;
    if (!device_) return E_FAIL;
    void* back = nullptr;
    if (SUCCEEDED(call(device_, DevGetBackBuffer, 0u, 0u, &back)) && back) {
        SurfaceDesc desc{};
        if (SUCCEEDED(call(back, SurfGetDesc, &desc))) {
            backWidth_ = desc.width;
            backHeight_ = desc.height;
        }
        // GetBackBuffer adds a reference, which would keep the surface alive if it were not
        // released.
        release(back);
    }
    // The special value asks for the device's own version; any other is taken as given. If the
    // capabilities cannot be read, it stays 0, which leads to software processing below.
    if (vertexShaderVersion == kShaderVersionOfDevice) {
        alignas(8) unsigned char caps[kCapsSize] = {};
        vertexShaderVersion = 0;
        if (SUCCEEDED(call(device_, DevGetDeviceCaps, static_cast<void*>(caps))))
            std::memcpy(&vertexShaderVersion, caps + kCapsVertexShaderVersion, sizeof vertexShaderVersion);
    }
    shaderVersion_ = vertexShaderVersion;
    // Below vs.1.1 the processor must run the vertex shaders, and then shaders, buffers and draw
    // calls all have to be set up for software processing.
    softwareProcessing_ = shaderVersion_ < vnqshader::kVersion11 ? 1 : 0;
    restoreDeviceObjects();

    // The background fills the view; pixel centres so that texel (i, j)
    // lands on pixel (i, j).
    const float r = static_cast<float>(backWidth_) - 0.5f, b = static_cast<float>(backHeight_) - 0.5f;
    const ScreenVertex quad[4] = {{-0.5f, -0.5f, 0.5f, 1, 0xFFFFFFFFu, 0, 0},
                                  {r, -0.5f, 0.5f, 1, 0xFFFFFFFFu, 1, 0},
                                  {-0.5f, b, 0.5f, 1, 0xFFFFFFFFu, 0, 1},
                                  {r, b, 0.5f, 1, 0xFFFFFFFFu, 1, 1}};
    // init may run again with a new device, so what an earlier call made is released first.
    release(backgroundQuad_);
    backgroundQuad_ = filledBuffer(device_, DevCreateVertexBuffer, quad, sizeof quad, 0, kQuadFvf, PoolDefault);
    if (!backgroundQuad_) {
        error_ = "背景の頂点バッファーを作れません";
        return E_FAIL;
    }
    release(backgroundTexture_);
    backgroundTexture_ = nullptr;
    if (VNQCWeaponBookData* book = theBook()) {
        UINT w = 0, h = 0;
        backgroundTexture_ = textureFromPicture(book->dataFile("info_heiki2.bmp", BookFolderBitmap), w, h, nullptr);
    }
    // A failure here is returned only at the end, so the meshes are still converted and rigid
    // ones, which need no shader, can be drawn.
    const HRESULT hr = createVertexShaders();
    // A model loaded before the device came is converted now.
    if (element_) {
        // makeContainers appends, so old entries left in place would stand twice.
        releaseContainers();
        makeContainers(*element_->root);
    }
    return hr;
}

// Makes four shaders, the one at index i for i + 1 bones a vertex. The first failure stops the
// loop and leaves that handle at 0, which drawMesh takes as "not drawn".
HRESULT VNQCSkinnedModel::createVertexShaders()
{
    for (int i = 0; i < 4; ++i) {
        vertexShaders_[i] = 0;
        std::vector<std::uint32_t> code;
        std::string why;
        if (FAILED(vnqshader::assemble(vnqskin::skinningShaderText(i + 1), code, why))) {
            error_ = "頂点シェーダー " + std::to_string(i) + ": " + why;
            return E_FAIL;
        }
        const std::vector<std::uint32_t> declaration = vnqskin::skinningDeclaration(i + 1);
        DWORD handle = 0;
        const DWORD usage = softwareProcessing_ ? DWORD{d3d8::UsageSoftwareProcessing} : DWORD{0};
        const HRESULT hr = d3d8::call(device_, d3d8::DevCreateVertexShader, declaration.data(), code.data(), &handle, usage);
        if (FAILED(hr)) {
            error_ = "頂点シェーダー " + std::to_string(i) + " を作れません";
            return hr;
        }
        vertexShaders_[i] = handle;
    }
    return S_OK;
}

// Returns a new texture that the caller must release, or null. width and height are written only
// on success, and reason may be null when the caller does not want the text.
void* VNQCSkinnedModel::textureFromPicture(const std::string& file, UINT& width, UINT& height, std::string* reason)
{
    std::string why;
    PictureImage picture;
    if (!device_) return nullptr;
    if (!readPictureFile(file, picture, why)) {
        if (reason) *reason = why;
        return nullptr;
    }
    void* texture = nullptr;
    // One level only, without smaller copies, in the 32-bit format the row copy below expects.
    if (FAILED(d3d8::call(device_, d3d8::DevCreateTexture, static_cast<UINT>(picture.width), static_cast<UINT>(picture.height),
                          1u, DWORD{0}, std::uint32_t{d3d8::FormatA8R8G8B8}, std::uint32_t{d3d8::PoolManaged}, &texture)) ||
        !texture) {
        if (reason) *reason = "テクスチャを作れません";
        return nullptr;
    }
    d3d8::LockedRect locked{};
    if (FAILED(d3d8::call(texture, d3d8::TexLockRect, 0u, &locked, static_cast<const RECT*>(nullptr), DWORD{0}))) {
        d3d8::release(texture);
        if (reason) *reason = "テクスチャを作れません";
        return nullptr;
    }
    // Copied row by row because the device may pad its rows: pitch can be larger than width * 4.
    for (int row = 0; row < picture.height; ++row)
        std::memcpy(static_cast<char*>(locked.bits) + row * locked.pitch,
                    picture.pixels.data() + static_cast<std::size_t>(row) * picture.width,
                    static_cast<std::size_t>(picture.width) * 4);
    d3d8::call(texture, d3d8::TexUnlockRect, 0u);
    width = static_cast<UINT>(picture.width);
    height = static_cast<UINT>(picture.height);
    return texture;
}

// Returns the texture of a file name from the cache, which keeps ownership, reading it at the
// first request. An empty name means no texture.
void* VNQCSkinnedModel::textureFor(const std::string& file)
{
    if (file.empty()) return nullptr;
    for (const auto& t : textures_)
        if (t.first == file) return t.second;
    void* texture = nullptr;
    if (VNQCWeaponBookData* book = theBook()) {
        UINT w = 0, h = 0;
        const std::string path = book->dataFile(file.c_str(), BookFolderModel);
        std::string why;
        texture = textureFromPicture(path, w, h, &why);
        if (!texture && device_) textureFaults_.push_back(path + " (" + why + ")");
    }
    // A null is remembered too, so a picture that cannot be read is not tried again for each frame
    // drawn, and its fault is listed once.
    textures_.emplace_back(file, texture);
    return texture;
}

void VNQCSkinnedModel::loadTextures(const ModelFrame& frame)
{
    for (const ModelMesh& mesh : frame.meshes) {
        // Only a mesh with texture coordinates is drawn textured.
        if (mesh.textureCoords.size() != 2 * mesh.positions.size()) continue;
        // Called only to fill the cache; drawMesh asks for the same names later.
        for (const ModelMaterial& m : mesh.materials) textureFor(m.textureFile);
    }
    for (const auto& child : frame.children) loadTextures(*child);
}

void VNQCSkinnedModel::releaseTextures()
{
    for (auto& t : textures_) d3d8::release(t.second);
    textures_.clear();
}

bool VNQCSkinnedModel::showPhotograph(const std::string& file, std::string* reason)
{
    clearPhotograph();
    // Set before the picture is read, so render shows the bare background, not the model, when
    // reading fails. clearPhotograph brings the model back.
    photoShown_ = true;
    photoTexture_ = textureFromPicture(file, photoWidth_, photoHeight_, reason);
    return photoTexture_ != nullptr;
}

void VNQCSkinnedModel::clearPhotograph()
{
    d3d8::release(photoTexture_);
    photoTexture_ = nullptr;
    photoShown_ = false;
}

Vec3 VNQCSkinnedModel::towardsLight()
{
    // Along the line of sight, on the far side of the model.
    return Vec3{0.0f, 0.0f, 1.0f};
}

// Sets the state that the drawing methods expect to find. init and load both call it, because the
// projection depends on the device's size and on the model's radius.
HRESULT VNQCSkinnedModel::restoreDeviceObjects()
{
    using namespace d3d8;
    if (!device_) return E_FAIL;
    call(device_, DevSetRenderState, std::uint32_t{RsDitherEnable}, DWORD{1});
    call(device_, DevSetRenderState, std::uint32_t{RsZEnable}, DWORD{1});
    call(device_, DevSetRenderState, std::uint32_t{RsSpecularEnable}, DWORD{0});
    // A frame matrix that scales would change the length of the normals and with it the
    // brightness.
    call(device_, DevSetRenderState, std::uint32_t{RsNormalizeNormals}, DWORD{1});
    // Front faces are wound clockwise as the camera sees them.
    call(device_, DevSetRenderState, std::uint32_t{RsCullMode}, DWORD{CullCcw});
    call(device_, DevSetRenderState, std::uint32_t{RsLighting}, DWORD{1});
    call(device_, DevSetRenderState, std::uint32_t{RsAmbient}, DWORD{0});
    call(device_, DevSetTextureStageState, DWORD{0}, std::uint32_t{TssMagFilter}, DWORD{TexfLinear});
    call(device_, DevSetTextureStageState, DWORD{0}, std::uint32_t{TssMinFilter}, DWORD{TexfLinear});
    // Lighting takes its colours from the material, not from the vertices.
    call(device_, DevSetRenderState, std::uint32_t{RsColorVertex}, DWORD{0});
    setProjection();
    // Light 0 shines from where the shaders' light is: from beyond the
    // model, towards the camera, so that alone it would light only the
    // faces turned away (and culled). Light 1, the same light turned round,
    // lights the faces turned to the camera alike, as the shaders light
    // both sides (|n · l|).
    const Vec3 l = towardsLight();
    for (DWORD i = 0; i < 2; ++i) {
        Light light{};
        light.type = LightDirectional;
        light.diffuse = {1, 1, 1, 0};
        // Only one of the two lights carries the ambient part, or it would count twice. The 0.25
        // must agree with the one in setMaterialOf, so that rigid and skinned meshes match.
        light.ambient = i == 0 ? Colour{0.25f, 0.25f, 0.25f, 0} : Colour{0, 0, 0, 0};
        const float sign = i == 0 ? -1.0f : 1.0f;
        light.direction[0] = sign * l.x;
        light.direction[1] = sign * l.y;
        light.direction[2] = sign * l.z;
        if (FAILED(call(device_, DevSetLight, i, &light))) return E_FAIL;
        if (FAILED(call(device_, DevLightEnable, i, BOOL{TRUE}))) return E_FAIL;
    }
    const float towards[4] = {l.x, l.y, l.z, 0};
    // Register 1 holds the direction towards the light for the shaders; the fixed-function lights
    // above serve the rigid meshes.
    setConstant(device_, 1, towards, 1);
    return S_OK;
}

void VNQCSkinnedModel::setProjection()
{
    if (!device_ || !element_) return;
    // A model without extent has radius 0, which would make both clipping planes 0.
    const float r = element_->radius > 0 ? element_->radius : 1.0f;
    const float aspect = backHeight_ ? static_cast<float>(backWidth_) / backHeight_ : 2.4f;
    // The angle is 45 degrees, and the depth range grows with the model: radius 64 puts the near
    // plane at 1 and the far one at 12800.
    const Matrix p = perspectiveFovLH(0.7853982f, aspect, r / 64.0f, r * 200.0f);
    if (FAILED(d3d8::call(device_, d3d8::DevSetTransform, std::uint32_t{d3d8::TsProjection}, &p))) return;
    float transposed[16];
    // The fixed-function transform takes the matrix as it is, while registers 2 to 5 get one
    // column each, so that one dot product with a row vector gives one coordinate.
    for (int row = 0; row < 4; ++row)
        for (int col = 0; col < 4; ++col) transposed[4 * row + col] = p.m[col][row];
    setConstant(device_, 2, transposed, 4);
}

// Lists a frame's meshes before those of its children; the index that blendedMesh, meshIsSkinned
// and shaderOf take follows this order. Without a device, or when the conversion fails, the
// container is listed all the same, so the indexes still match the meshes.
void VNQCSkinnedModel::makeContainers(const ModelFrame& frame)
{
    for (const ModelMesh& mesh : frame.meshes) {
        auto c = std::make_unique<ModelMeshContainer>();
        c->source = &mesh;
        c->frame = &frame;
        c->skinned = !mesh.bones.empty();
        if (device_) generateMesh(*c);
        containers_.push_back(std::move(c));
    }
    for (const auto& child : frame.children) makeContainers(*child);
}

void VNQCSkinnedModel::releaseContainers()
{
    for (auto& c : containers_) c->release();
    containers_.clear();
}

// Matches by address, which works because the meshes stay in place for as long as their containers
// exist.
ModelMeshContainer* VNQCSkinnedModel::containerOf(const ModelMesh& mesh)
{
    for (auto& c : containers_)
        if (c->source == &mesh) return c.get();
    return nullptr;
}

const vnqskin::BlendedMesh* VNQCSkinnedModel::blendedMesh(std::size_t i) const
{
    return i < containers_.size() ? containers_[i]->mesh.get() : nullptr;
}

bool VNQCSkinnedModel::meshIsSkinned(std::size_t i) const { return i < containers_.size() && containers_[i]->skinned; }

// The index of the shader that draws mesh i: 0 for one bone a vertex, up to 3 for four. Rigid
// meshes and indexes out of range give -1.
int VNQCSkinnedModel::shaderOf(std::size_t i) const
{
    if (i >= containers_.size() || !containers_[i]->skinned) return -1;
    return containers_[i]->maxFaceInfluences - 1;
}

// Converts one mesh to indexed form and copies it into device buffers. On success method is set to
// kMethodIndexedShader, the mark drawFrame tests; on each failure it stays at the value release()
// gave it.
HRESULT VNQCSkinnedModel::generateMesh(ModelMeshContainer& c)
{
    using namespace d3d8;
    if (!device_) return E_FAIL;
    c.release();
    vnqskin::BlendedMesh converted;
    std::string why;
    if (!vnqskin::convertToIndexedBlended(*c.source, vnqskin::kMaxPalette, converted, why)) {
        error_ = "メッシュ " + c.source->name + ": " + why;
        return E_FAIL;
    }
    c.maxFaceInfluences = vnqskin::influencesOf(converted.fvf);
    // Skinned meshes keep their blend slots for the shaders; rigid ones
    // drop them for the fixed-function pipeline.
    const std::uint32_t wanted = c.skinned ? (converted.fvf & vnqskin::FvfPositionMask) | vnqskin::FvfNormal |
                                                 vnqskin::FvfTex1 | vnqskin::FvfLastBetaUByte4
                                           : kRigidFvf;
    if (converted.fvf != wanted && !vnqskin::cloneToFvf(converted, wanted, converted)) return E_FAIL;
    // There is nothing to put in a buffer, and a buffer of size 0 cannot be made. The mesh still
    // counts as converted, so it is not tried again at every frame.
    if (converted.vertexCount == 0) {
        c.mesh = std::make_unique<vnqskin::BlendedMesh>(std::move(converted));
        c.method = kMethodIndexedShader;
        return S_OK;
    }
    const bool software = softwareProcessing_ != 0;
    const DWORD usage = UsageWriteOnly | (software ? DWORD{UsageSoftwareProcessing} : DWORD{0});
    // Software processing reads the vertices with the processor, so they stay in system memory.
    const std::uint32_t pool = software ? PoolSystemMem : PoolManaged;
    // A skinned buffer gets no vertex format, since the shader's declaration describes its layout.
    c.vertexBuffer = filledBuffer(device_, DevCreateVertexBuffer, converted.vertices.data(),
                                  static_cast<UINT>(converted.vertices.size()), usage, c.skinned ? 0u : kRigidFvf, pool);
    // Indexes are stored in 16 bits where the vertex count allows it: a mesh of 70000 vertices
    // needs 32-bit ones and twice the bytes.
    const bool wide = converted.vertexCount > 0xFFFF;
    std::vector<std::uint16_t> narrow;
    if (!wide) narrow.assign(converted.indices.begin(), converted.indices.end());
    const void* indexBytes = wide ? static_cast<const void*>(converted.indices.data()) : narrow.data();
    const UINT indexSize = static_cast<UINT>(converted.indices.size() * (wide ? 4 : 2));
    c.indexBuffer = filledBuffer(device_, DevCreateIndexBuffer, indexBytes, indexSize, usage,
                                 wide ? std::uint32_t{FormatIndex32} : std::uint32_t{FormatIndex16}, pool);
    if (!c.vertexBuffer || !c.indexBuffer) {
        c.release();
        error_ = "メッシュ " + c.source->name + " のバッファーを作れません";
        return E_OUTOFMEMORY;
    }
    // The vertices now live on the device; the table of combinations stays.
    converted.vertices.clear();
    // clear() alone would keep the memory reserved.
    converted.vertices.shrink_to_fit();
    c.mesh = std::make_unique<vnqskin::BlendedMesh>(std::move(converted));
    c.method = kMethodIndexedShader;
    return S_OK;
}

// Replaces the shown model. Everything that can be refused is checked before the old model is
// touched, so after a failure it remains and can still be drawn, with the reason in error_.
HRESULT VNQCSkinnedModel::load(const char* file)
{
    textureFaults_.clear();
    // A null name becomes an empty one and is refused below.
    path_ = file ? file : "";
    if (path_.size() > 259) path_.resize(259);
    error_.clear();
    if (path_.size() < 2) {
        error_ = "モデルファイルの名前がありません";
        return E_FAIL;
    }
    if (!fileExists(path_)) {
        error_ = "モデルファイル " + path_ + " が見つかりません";
        return E_FAIL;
    }
    std::vector<std::uint8_t> bytes;
    try {
        bytes = readWholeFile(path_);
    } catch (ktCError* e) {
        // The exception is thrown as a pointer, so whoever catches it must delete it.
        delete e;
        error_ = "モデルファイル " + path_ + " を読めません";
        return E_FAIL;
    }
    if (bytes.size() > kMaxModelBytes) {
        error_ = "モデルファイル " + path_ + " が大きすぎます";
        return E_FAIL;
    }
    ModelDrawElement loaded;
    std::string why;
    const HRESULT hr = parseModelText(std::string(bytes.begin(), bytes.end()), path_, loaded, why);
    if (FAILED(hr)) {
        error_ = path_ + ": " + why;
        return hr;
    }
    releaseTextures();
    // Must come before element_ is replaced, because the containers point into the old element's
    // meshes and frames.
    releaseContainers();
    element_ = std::make_unique<ModelDrawElement>(std::move(loaded));
    element_->currentTime = 0;
    // Converted once here; per frame only the constants change. The
    // textures are read here too, so that the one that cannot be is known
    // at once.
    makeContainers(*element_->root);
    loadTextures(*element_->root);
    // Needed again for each model because its radius sets the projection.
    if (device_) restoreDeviceObjects();
    return S_OK;
}

// Writes the target frame's local matrix for one moment. Matrix keys win over the other kinds and
// are not blended. Otherwise scale, rotation and position are each interpolated and joined.
void VNQCSkinnedModel::animate(ModelAnimation& a, float time)
{
    if (!a.target) return;
    if (!a.matrixKeys.empty()) {
        const KeySpan s = findKeySpan(&a.matrixKeys[0].time, a.matrixKeys.size(), sizeof(MatrixKey), time);
        // Takes the nearer key; at a fraction of exactly 0.5 the earlier one stays.
        a.target->localMatrix = a.matrixKeys[s.fraction > 0.5f ? s.next : s.prev].value;
        return;
    }
    Matrix m = identity();
    if (!a.scaleKeys.empty()) {
        const KeySpan s = findKeySpan(&a.scaleKeys[0].time, a.scaleKeys.size(), sizeof(PositionKey), time);
        const Vec3 v = lerp(a.scaleKeys[s.prev].value, a.scaleKeys[s.next].value, s.fraction);
        // The order of the products is the order of effect: scale first, then rotation, then
        // translation, so the frame turns about its own origin.
        m = multiply(m, scaling(v.x, v.y, v.z));
    }
    if (!a.rotationKeys.empty()) {
        const KeySpan s = findKeySpan(&a.rotationKeys[0].time, a.rotationKeys.size(), sizeof(RotationKey), time);
        // The keys around the span give the outer control points, the list
        // wrapping round at both ends. The curve's parameter is the fraction
        // itself: it runs from 0 at the earlier key to 1 at the later one.
        const std::size_t n = a.rotationKeys.size();
        // With four keys, the span from 0 to 1 takes its outer points from keys 3 and 2, and the
        // span from 2 to 3 from keys 1 and 0.
        const std::size_t p0 = s.prev == 0 ? n - 1 : s.prev - 1, p3 = s.next + 1 >= n ? 0 : s.next + 1;
        Quat qa, qb, qc;
        squadSetup(a.rotationKeys[p0].value, a.rotationKeys[s.prev].value, a.rotationKeys[s.next].value,
                   a.rotationKeys[p3].value, qa, qb, qc);
        Quat q = squad(normalize(a.rotationKeys[s.prev].value), qa, qb, qc, s.fraction);
        // The file's quaternions turn the other way round from our matrices.
        q.w = -q.w;
        m = multiply(m, rotationQuaternion(q));
    }
    if (!a.positionKeys.empty()) {
        const KeySpan s = findKeySpan(&a.positionKeys[0].time, a.positionKeys.size(), sizeof(PositionKey), time);
        const Vec3 v = lerp(a.positionKeys[s.prev].value, a.positionKeys[s.next].value, s.fraction);
        m = multiply(m, translation(v.x, v.y, v.z));
    } else {
        // The local matrix is replaced whole, so without position keys the file's translation is
        // put back, or the frame would jump to its parent's origin.
        const Matrix& o = a.target->originalMatrix;
        m = multiply(m, translation(o.m[3][0], o.m[3][1], o.m[3][2]));
    }
    // An animation without any key leaves the frame as it was.
    if (!a.scaleKeys.empty() || !a.rotationKeys.empty() || !a.positionKeys.empty()) a.target->localMatrix = m;
}

HRESULT VNQCSkinnedModel::setTime(DWORD now)
{
    if (!element_) return S_OK;
    // The unsigned difference stays right when the tick count wraps: from 0xFFFFFFF0 to 0x10 it is
    // 32.
    element_->currentTime = static_cast<float>(static_cast<DWORD>(now - startTime_));
    for (ModelAnimation& a : element_->animations) animate(a, element_->currentTime);
    return S_OK;
}

// Makes combinedMatrix valid for the whole tree. The root is a frame of the viewer's own, so the
// model is turned by its local matrix and then shifted by offset without touching the file's
// frames. It must follow any change of the pose, the rotation or the offset.
void VNQCSkinnedModel::updateFrames()
{
    if (!element_) return;
    element_->root->localMatrix = worldRotation;
    element_->root->offsetMatrix = offset;
    combine(*element_->root, identity());
}

// Also called with null after drawing, so that the device does not go on holding a reference to
// the last texture.
void VNQCSkinnedModel::setTextureStage(void* texture)
{
    using namespace d3d8;
    // A texture is tinted by the lit colour; without one the colour shows.
    call(device_, DevSetTexture, DWORD{0}, texture);
    call(device_, DevSetTextureStageState, DWORD{0}, std::uint32_t{TssColorOp}, DWORD{texture ? TopModulate : TopSelectArg1});
    call(device_, DevSetTextureStageState, DWORD{0}, std::uint32_t{TssColorArg1}, DWORD{texture ? TaTexture : TaDiffuse});
    call(device_, DevSetTextureStageState, DWORD{0}, std::uint32_t{TssColorArg2}, DWORD{TaDiffuse});
}

void VNQCSkinnedModel::drawBackground()
{
    using namespace d3d8;
    // Without the vertex buffer, the same area is drawn from memory; with no texture either, it
    // becomes a plain colour.
    if (!backgroundQuad_) {
        drawQuad(backgroundTexture_, 0, 0, static_cast<float>(backWidth_), static_cast<float>(backHeight_));
        return;
    }
    call(device_, DevSetRenderState, std::uint32_t{RsCullMode}, DWORD{CullNone});
    // With the depth test off, nothing is written to the depth buffer either, so the model drawn
    // afterwards is not hidden by the background.
    call(device_, DevSetRenderState, std::uint32_t{RsZEnable}, DWORD{0});
    call(device_, DevSetRenderState, std::uint32_t{RsFillMode}, DWORD{FillSolid});
    setTextureStage(backgroundTexture_);
    call(device_, DevSetVertexShader, kQuadFvf);
    call(device_, DevSetStreamSource, 0u, backgroundQuad_, static_cast<UINT>(sizeof(ScreenVertex)));
    call(device_, DevDrawPrimitive, std::uint32_t{TriangleStrip}, 0u, 2u);
    setTextureStage(nullptr);
    // Puts back what restoreDeviceObjects set, because the mesh drawing does not set these states
    // itself.
    call(device_, DevSetRenderState, std::uint32_t{RsZEnable}, DWORD{1});
    call(device_, DevSetRenderState, std::uint32_t{RsCullMode}, DWORD{CullCcw});
}

void VNQCSkinnedModel::drawQuad(void* texture, float left, float top, float right, float bottom)
{
    using namespace d3d8;
    // White leaves the texture's colours unchanged when the two are multiplied; without a texture
    // the second value is the fill colour itself.
    const DWORD tint = texture ? 0xFFFFFFFFu : 0xFF506EBFu;
    // Pixel centres: texel (i, j) lands on pixel (i, j) exactly.
    const float l = left - 0.5f, t = top - 0.5f, r = right - 0.5f, b = bottom - 0.5f;
    const ScreenVertex quad[4] = {{l, t, 0.5f, 1, tint, 0, 0},
                                  {r, t, 0.5f, 1, tint, 1, 0},
                                  {l, b, 0.5f, 1, tint, 0, 1},
                                  {r, b, 0.5f, 1, tint, 1, 1}};
    call(device_, DevSetRenderState, std::uint32_t{RsCullMode}, DWORD{CullNone});
    call(device_, DevSetRenderState, std::uint32_t{RsZEnable}, DWORD{0});
    call(device_, DevSetRenderState, std::uint32_t{RsFillMode}, DWORD{FillSolid});
    setTextureStage(texture);
    call(device_, DevSetVertexShader, kQuadFvf);
    // This call clears the device's stream 0, so drawBackground and drawMesh must set their own
    // stream each time.
    call(device_, DevDrawPrimitiveUP, std::uint32_t{TriangleStrip}, 2u, static_cast<const void*>(quad),
         static_cast<UINT>(sizeof(ScreenVertex)));
    setTextureStage(nullptr);
    call(device_, DevSetRenderState, std::uint32_t{RsZEnable}, DWORD{1});
    call(device_, DevSetRenderState, std::uint32_t{RsCullMode}, DWORD{CullCcw});
}

// Loads the matrices for one group of triangles. A vertex carries palette positions, not bone
// numbers, so this must run before each group is drawn.
void VNQCSkinnedModel::setPalette(const ModelMeshContainer& c, const vnqskin::BoneCombination& bc, const ModelFrame& frame)
{
    const ModelMesh& mesh = *c.source;
    for (std::uint32_t i = 0; i < c.mesh->paletteSize && i < bc.boneId.size(); ++i) {
        const std::uint32_t id = bc.boneId[i];
        if (id == vnqskin::kUnusedBone) continue;
        // The bone's offset and frame, or for the vertices no bone pulls the
        // frame that holds the mesh.
        const Matrix bone = id < mesh.bones.size() && mesh.bones[id].frame
                                ? multiply(mesh.bones[id].offset, mesh.bones[id].frame->combinedMatrix)
                                : frame.combinedMatrix;
        // The view is included here, so the shader's results, and the light direction in register
        // 1, are in camera space.
        const Matrix p = multiply(bone, view);
        float rows[12];
        for (int r = 0; r < 3; ++r)
            for (int col = 0; col < 4; ++col) rows[4 * r + col] = p.m[col][r];
        setConstant(device_, static_cast<DWORD>(vnqskin::kPaletteRegister + 3 * i), rows, 3);
    }
}

void VNQCSkinnedModel::setMaterialOf(const ModelMeshContainer& c, const ModelMaterial& mat)
{
    using namespace d3d8;
    // Skinned meshes read their material from shader constants, rigid ones from the device's
    // material, so only one of the two is set.
    if (c.skinned) {
        // The material's ambient colour is its diffuse one.
        const float ambient[4] = {mat.diffuse[0] * 0.25f + mat.emissive[0], mat.diffuse[1] * 0.25f + mat.emissive[1],
                                  mat.diffuse[2] * 0.25f + mat.emissive[2], mat.diffuse[3]};
        const float c0[4] = {1.0f, mat.power, 0, 765.01f};
        setConstant(device_, 8, mat.diffuse, 1);
        setConstant(device_, 7, ambient, 1);
        setConstant(device_, 0, c0, 1);
        return;
    }
    Material material{};
    material.diffuse = {mat.diffuse[0], mat.diffuse[1], mat.diffuse[2], mat.diffuse[3]};
    material.ambient = material.diffuse;
    material.specular = {mat.specular[0], mat.specular[1], mat.specular[2], 1};
    material.emissive = {mat.emissive[0], mat.emissive[1], mat.emissive[2], 0};
    material.power = mat.power;
    call(device_, DevSetMaterial, &material);
}

// Binds the mesh's buffers and shader once, then sets palette, material and texture for each group
// of triangles. The first failing call ends the loop, but the texture and the processing mode are
// still put back afterwards.
HRESULT VNQCSkinnedModel::drawMesh(ModelMeshContainer& c, const ModelFrame& frame)
{
    using namespace d3d8;
    const vnqskin::BlendedMesh& m = *c.mesh;
    // Tested before anything is bound, since an empty mesh has no buffers.
    if (m.combinations.empty()) return S_OK;
    if (softwareProcessing_) call(device_, DevSetRenderState, std::uint32_t{RsSoftwareVertexProcessing}, DWORD{1});
    HRESULT hr = call(device_, DevSetStreamSource, 0u, c.vertexBuffer, static_cast<UINT>(m.vertexSize));
    if (SUCCEEDED(hr)) hr = call(device_, DevSetIndices, c.indexBuffer, 0u);
    if (SUCCEEDED(hr)) {
        // Skinned meshes by the shader for their bones a vertex (none made:
        // not drawn), rigid ones by their vertex format.
        const DWORD shader = c.skinned ? vertexShaders_[c.maxFaceInfluences - 1] : kRigidFvf;
        hr = shader ? call(device_, DevSetVertexShader, shader) : E_FAIL;
    }
    const ModelMesh& mesh = *c.source;
    const bool mapped = mesh.textureCoords.size() == 2 * mesh.positions.size();
    for (std::size_t k = 0; SUCCEEDED(hr) && k < m.combinations.size(); ++k) {
        const vnqskin::BoneCombination& bc = m.combinations[k];
        if (c.skinned) setPalette(c, bc, frame);
        const ModelMaterial& mat = mesh.materials[bc.attribId < mesh.materials.size() ? bc.attribId : 0];
        setMaterialOf(c, mat);
        setTextureStage(mapped ? textureFor(mat.textureFile) : nullptr);
        // The device wants the first index, not the first face: face 10 begins at index 30.
        hr = call(device_, DevDrawIndexedPrimitive, std::uint32_t{TriangleList}, static_cast<UINT>(bc.vertexStart),
                  static_cast<UINT>(bc.vertexCount), static_cast<UINT>(bc.faceStart * 3), static_cast<UINT>(bc.faceCount));
    }
    setTextureStage(nullptr);
    if (softwareProcessing_) call(device_, DevSetRenderState, std::uint32_t{RsSoftwareVertexProcessing}, DWORD{0});
    return hr;
}

HRESULT VNQCSkinnedModel::drawFrame(const ModelFrame& frame)
{
    using namespace d3d8;
    if (!frame.meshes.empty()) {
        // Only rigid meshes use this transform; skinned ones get their frames through setPalette.
        HRESULT hr = call(device_, DevSetTransform, std::uint32_t{TsWorld}, &frame.combinedMatrix);
        if (FAILED(hr)) return hr;
        for (const ModelMesh& mesh : frame.meshes) {
            ModelMeshContainer* c = containerOf(mesh);
            if (!c) continue;
            // A mesh whose device objects went is made again first.
            if (c->method != kMethodIndexedShader) generateMesh(*c);
            // A mesh that cannot be converted is skipped, so the others still appear.
            if (c->method != kMethodIndexedShader || !c->mesh) continue;
            hr = drawMesh(*c, frame);
            if (FAILED(hr)) return hr;
        }
    }
    for (const auto& child : frame.children) {
        const HRESULT hr = drawFrame(*child);
        if (FAILED(hr)) return hr;
    }
    return S_OK;
}

// Draws one picture: the background first, then either the photograph or the model. The pose is
// whatever setTime left last; the rotation, offset and view are read anew at each call.
HRESULT VNQCSkinnedModel::render()
{
    if (!device_) return S_OK;
    drawBackground();
    if (photoShown_) {
        if (photoTexture_) {
            const float w = static_cast<float>(photoWidth_), h = static_cast<float>(photoHeight_);
            // Rounding down keeps whole pixels: 640 against 501 gives 69.5 and so 69, and the
            // photograph is not blurred. One larger than the view gets a negative edge and is cut
            // evenly at both sides.
            const float left = std::floor((static_cast<float>(backWidth_) - w) / 2);
            const float top = std::floor((static_cast<float>(backHeight_) - h) / 2);
            drawQuad(photoTexture_, left, top, left + w, top + h);
        }
        return S_OK;
    }
    if (!element_) return S_OK;
    // Must come before drawFrame, which reads only the combined matrices.
    updateFrames();
    const HRESULT hr = d3d8::call(device_, d3d8::DevSetTransform, std::uint32_t{d3d8::TsView}, &view);
    if (FAILED(hr)) return hr;
    return drawFrame(*element_->root);
}

// Lets go of everything made on the device and of the model itself. Containers go before the
// element they point into. With device_ null, render does nothing until init is called with a
// device again.
void VNQCSkinnedModel::releaseAll()
{
    releaseContainers();
    element_.reset();
    d3d8::release(backgroundTexture_);
    backgroundTexture_ = nullptr;
    d3d8::release(backgroundQuad_);
    backgroundQuad_ = nullptr;
    clearPhotograph();
    releaseTextures();
    // The shaders go with the device, which the view releases next.
    for (DWORD& s : vertexShaders_) s = 0;
    device_ = nullptr;
}
