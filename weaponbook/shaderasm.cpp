/*
 * Translates a shader text line by line into the token list. assemble cuts comments away, takes
 * the first statement left as the version and gives each later one to a LineAssembler of its own,
 * which appends the opcode token and one token per operand to a shared list. Each operand goes
 * through registerName for its register type and number before destination adds the write mask, or
 * source the swizzle and sign. The first failure ends the run, and since the list is local to
 * assemble, the half-built tokens never reach the caller.
 */
#include "weaponbook/shaderasm.h"

#include <cctype>
#include <cstdlib>

namespace vnqshader {

namespace {

struct Opcode {
    const char* name;
    std::uint32_t code;
    int sources;
    // Matrix products read this many consecutive registers from their
    // second source.
    int rows;
};

// sources leaves out the destination, so mad with 3 takes four operands in the text. Names must
// stand here in lower case, because instruction lowers the mnemonic before it compares.
const Opcode kOpcodes[] = {
    {"nop", 0, 0, 0},   {"mov", 1, 1, 0},   {"add", 2, 2, 0},   {"sub", 3, 2, 0},   {"mad", 4, 3, 0},
    {"mul", 5, 2, 0},   {"rcp", 6, 1, 0},   {"rsq", 7, 1, 0},   {"dp3", 8, 2, 0},   {"dp4", 9, 2, 0},
    {"min", 10, 2, 0},  {"max", 11, 2, 0},  {"slt", 12, 2, 0},  {"sge", 13, 2, 0},  {"exp", 14, 1, 0},
    {"log", 15, 1, 0},  {"lit", 16, 1, 0},  {"dst", 17, 2, 0},  {"frc", 19, 1, 0},  {"m4x4", 20, 2, 4},
    {"m4x3", 21, 2, 3}, {"m3x4", 22, 2, 4}, {"m3x3", 23, 2, 3}, {"m3x2", 24, 2, 2}, {"expp", 78, 1, 0},
    {"logp", 79, 1, 0},
};

// A parameter token has bit 31 set, the register type from bit 28, the mask or swizzle from bit 16
// and the register number lowest. The destination r1.xy is thus 0x80000000 | 3 << 16 | 1 =
// 0x80030001.
constexpr std::uint32_t kParameter = 0x80000000u;
constexpr std::uint32_t kRelative = 1u << 13;
constexpr std::uint32_t kNegate = 1u << 24;
constexpr std::uint32_t kNoSwizzle = 0xE4u;  // x, y, z, w in order
// Register numbers must stay below these counts, so c95 is the last constant.
constexpr int kTemps = 12, kInputs = 16, kConstants = 96, kTexCoords = 8;

std::string lower(std::string s)
{
    // tolower is undefined for negative values, which a plain char may hold, hence the cast.
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

std::string trim(const std::string& s)
{
    std::size_t a = 0, b = s.size();
    while (a < b && std::isspace(static_cast<unsigned char>(s[a]))) ++a;
    while (b > a && std::isspace(static_cast<unsigned char>(s[b - 1]))) --b;
    return s.substr(a, b - a);
}

// The -1 for an unknown letter is relied on by both callers: source tests for it, and destination
// rejects it through its rising-order check.
int component(char c)
{
    switch (c) {
    case 'x': case 'r': return 0;
    case 'y': case 'g': return 1;
    case 'z': case 'b': return 2;
    case 'w': case 'a': return 3;
    default: return -1;
    }
}

// A whole decimal number, or -1.
int number(const std::string& s)
{
    // At most four digits, so atoi cannot overflow. A sign is no digit, so "-1" is refused too.
    if (s.empty() || s.size() > 4) return -1;
    for (char c : s)
        if (!std::isdigit(static_cast<unsigned char>(c))) return -1;
    return std::atoi(s.c_str());
}

struct Register {
    std::uint32_t type = 0;
    int index = 0;
    bool relative = false;
};

// Works on one statement and appends to the caller's list. Tokens pushed before a failure stay in
// that list, so the caller must throw it away when instruction returns false.
class LineAssembler {
public:
    LineAssembler(std::uint32_t version, std::vector<std::uint32_t>& out) : version_(version), out_(out) {}

    bool instruction(const std::string& statement)
    {
        std::size_t space = 0;
        while (space < statement.size() && !std::isspace(static_cast<unsigned char>(statement[space]))) ++space;
        const std::string name = lower(statement.substr(0, space));
        const Opcode* op = nullptr;
        for (const Opcode& o : kOpcodes)
            if (name == o.name) op = &o;
        if (!op) return fail("命令 " + name + " はありません");
        std::vector<std::string> operands;
        const std::string rest = trim(statement.substr(space));
        if (!rest.empty()) {
            std::size_t start = 0;
            // Splits at the commas. A trailing comma yields an empty last operand: "mov r0," has
            // two operands, and the empty one then fails in registerName.
            for (;;) {
                const std::size_t comma = rest.find(',', start);
                operands.push_back(trim(rest.substr(start, comma == std::string::npos ? std::string::npos : comma - start)));
                if (comma == std::string::npos) break;
                start = comma + 1;
            }
        }
        // nop takes none, the others a destination and their sources. The check must come before
        // operands is indexed below.
        const std::size_t wanted = op->code == 0 ? 0 : 1 + static_cast<std::size_t>(op->sources);
        if (operands.size() != wanted)
            return fail(name + " の引数は " + std::to_string(wanted) + " 個です (" + std::to_string(operands.size()) + " 個あります)");
        out_.push_back(op->code);
        if (wanted == 0) return true;
        Register dst;
        if (!destination(operands[0], op->code == 1, dst)) return false;
        int constantRead = -1;
        bool relativeRead = false;
        for (int k = 0; k < op->sources; ++k) {
            Register src;
            // Only the second source of a matrix product spans several registers; its first source
            // is a single vector.
            if (!source(operands[1 + k], op->rows > 0 && k == 1 ? op->rows : 1, src)) return false;
            // The hardware reads one constant register an instruction.
            if (src.type == RegConst) {
                // The same fixed constant may be read twice, so mul r0, c1, c1 passes while add
                // r0, c1, c2 fails. Once a relative constant takes part, a second constant read is
                // refused whatever its number.
                if ((constantRead >= 0 || relativeRead) && (src.relative || relativeRead || src.index != constantRead))
                    return fail("1 つの命令で読める定数レジスタは 1 つだけです");
                constantRead = src.index;
                relativeRead = src.relative;
            }
        }
        return true;
    }

    const std::string& problem() const { return problem_; }

private:
    bool fail(const std::string& text)
    {
        problem_ = text;
        return false;
    }

    // The register part of an operand: its name and number, or c[...] with
    // the address register.
    bool registerName(const std::string& text, Register& r)
    {
        const std::string t = lower(text);
        if (t.size() >= 2 && t[0] == 'c' && t[1] == '[') {
            if (t.back() != ']') return fail("レジスタ " + text + " の ] がありません");
            std::string inside;
            // Takes what lies between "c[" and "]". The test for the closing bracket guarantees at
            // least three characters, so the length cannot wrap below zero.
            for (char c : t.substr(2, t.size() - 3))
                if (!std::isspace(static_cast<unsigned char>(c))) inside += c;
            r.type = RegConst;
            std::size_t at = inside.find("a0.x");
            if (at == std::string::npos) {
                r.index = number(inside);
                if (r.index < 0) return fail("レジスタ " + text + " の番号が読めません");
                return true;
            }
            if (version_ < kVersion11) return fail("アドレスレジスタは vs.1.1 からです");
            r.relative = true;
            // Cutting a0.x out leaves the offset with a plus sign on one side: "a0.x+5" gives "+5"
            // and "5+a0.x" gives "5+", both read as 5. With nothing left the offset is 0.
            std::string offset = inside.substr(0, at) + inside.substr(at + 4);
            if (!offset.empty() && offset.front() == '+') offset.erase(0, 1);
            if (!offset.empty() && offset.back() == '+') offset.pop_back();
            r.index = offset.empty() ? 0 : number(offset);
            if (r.index < 0) return fail("レジスタ " + text + " の番号が読めません");
            return true;
        }
        struct Named {
            const char* name;
            std::uint32_t type;
            int index;
        };
        static const Named named[] = {{"opos", RegRasterOut, 0}, {"ofog", RegRasterOut, 1}, {"opts", RegRasterOut, 2},
                                      {"a0", RegAddress, 0}};
        for (const Named& n : named)
            if (t == n.name) {
                if (n.type == RegAddress && version_ < kVersion11) return fail("アドレスレジスタは vs.1.1 からです");
                r.type = n.type;
                r.index = n.index;
                return true;
            }
        struct Bank {
            const char* prefix;
            std::uint32_t type;
            int count;
        };
        static const Bank banks[] = {{"od", RegAttributeOut, 2}, {"ot", RegTexCoordOut, kTexCoords},
                                     {"r", RegTemp, kTemps},      {"v", RegInput, kInputs},
                                     {"c", RegConst, kConstants}};
        for (const Bank& b : banks) {
            const std::string p = b.prefix;
            if (t.compare(0, p.size(), p) != 0) continue;
            const int i = number(t.substr(p.size()));
            // A bad number such as in "rx" drops to the general message below, while "r12" gets
            // the range message.
            if (i < 0) break;
            if (i >= b.count) return fail("レジスタ " + text + " は範囲外です");
            r.type = b.type;
            r.index = i;
            return true;
        }
        return fail("レジスタ " + text + " はありません");
    }

    // Finds the dot that opens a mask or swizzle. In "c[a0.x+2].xyz" the last dot lies behind the
    // bracket and counts; in "c[a0.x+2]" it lies inside and does not.
    static std::size_t suffixAt(const std::string& text)
    {
        const std::size_t bracket = text.rfind(']');
        const std::size_t dot = text.rfind('.');
        if (dot == std::string::npos || (bracket != std::string::npos && dot < bracket)) return std::string::npos;
        return dot;
    }

    bool destination(const std::string& text, bool isMove, Register& r)
    {
        const std::size_t dot = suffixAt(text);
        if (!registerName(trim(text.substr(0, dot)), r)) return false;
        if (r.type == RegInput || r.type == RegConst) return fail(text + " には書けません");
        if (r.type == RegAddress && !isMove) return fail("アドレスレジスタには mov でだけ書けます");
        std::uint32_t mask = 0xF;
        if (dot != std::string::npos) {
            const std::string m = lower(text.substr(dot + 1));
            mask = 0;
            int last = -1;
            for (char c : m) {
                const int k = component(c);
                // Starting from -1, this one test refuses unknown letters, repeats and wrong
                // order. "xzw" gives 1 | 4 | 8 = 13, and "zx" fails.
                if (k <= last) return fail("書き込みマスク " + m + " が正しくありません");
                mask |= 1u << k;
                last = k;
            }
            if (mask == 0) return fail("書き込みマスクが空です");
        }
        // A plain a0 has the full mask and is refused as well.
        if (r.type == RegAddress && mask != 1) return fail("アドレスレジスタは a0.x だけです");
        out_.push_back(kParameter | r.type << 28 | mask << 16 | static_cast<std::uint32_t>(r.index));
        return true;
    }

    bool source(const std::string& operand, int rows, Register& r)
    {
        std::string text = operand;
        std::uint32_t modifier = 0;
        if (!text.empty() && text[0] == '-') {
            modifier = kNegate;
            text = trim(text.substr(1));
        }
        const std::size_t dot = suffixAt(text);
        if (!registerName(trim(text.substr(0, dot)), r)) return false;
        if (r.type != RegTemp && r.type != RegInput && r.type != RegConst) return fail(operand + " は読めません");
        // This is also where a bracketed number such as c[100] is caught, since registerName does
        // not test its range. With four rows c92 passes (92 + 4 = 96) and c93 does not.
        if (r.type == RegConst && !r.relative && r.index + rows > kConstants) return fail(operand + " の行が範囲外です");
        // What a0.x adds is known only when the shader runs, so just the written offset can be
        // tested.
        if (r.type == RegConst && r.relative && r.index >= kConstants) return fail(operand + " は範囲外です");
        if (r.type != RegConst && r.index + rows > (r.type == RegTemp ? kTemps : kInputs))
            return fail(operand + " の行が範囲外です");
        std::uint32_t swizzle = kNoSwizzle;
        if (dot != std::string::npos) {
            const std::string s = lower(text.substr(dot + 1));
            if (s.empty() || s.size() > 4) return fail("スウィズル " + s + " が正しくありません");
            if (rows > 1) return fail("行列の命令の行列にスウィズルは付けられません");
            swizzle = 0;
            for (std::size_t k = 0; k < 4; ++k) {
                // A short swizzle repeats its last letter: "xy" reads as x, y, y, y and packs to
                // 0x54.
                const int c = component(s[k < s.size() ? k : s.size() - 1]);
                if (c < 0) return fail("スウィズル " + s + " が正しくありません");
                swizzle |= static_cast<std::uint32_t>(c) << (2 * k);
            }
        }
        // As an example, -c4.x becomes 0x80000000 | 2 << 28 | kNegate | 4 = 0xA1000004.
        out_.push_back(kParameter | r.type << 28 | modifier | swizzle << 16 | (r.relative ? kRelative : 0) |
                       static_cast<std::uint32_t>(r.index));
        return true;
    }

    std::uint32_t version_;
    std::vector<std::uint32_t>& out_;
    std::string problem_;
};

}  // namespace

HRESULT assemble(const std::string& text, std::vector<std::uint32_t>& tokens, std::string& error)
{
    tokens.clear();
    std::vector<std::uint32_t> out;
    std::uint32_t version = 0;
    int line = 0;
    std::size_t start = 0;
    // The end of the text counts as a line end, and start then moves past size() and stops the
    // loop. An empty text runs once and falls to the missing-version error.
    while (start <= text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string statement = text.substr(start, end - start);
        start = end + 1;
        ++line;
        std::size_t comment = statement.find(';');
        const std::size_t slashes = statement.find("//");
        // npos is the largest value, so this picks the earlier of the two marks even when one is
        // absent.
        if (slashes < comment) comment = slashes;
        statement = trim(statement.substr(0, comment == std::string::npos ? statement.size() : comment));
        // Blank lines are skipped only after line was counted, so messages give the line as an
        // editor shows it.
        if (statement.empty()) continue;
        const auto where = [&] { return std::to_string(line) + " 行目: "; };
        if (version == 0) {
            const std::string v = lower(statement);
            if (v != "vs.1.1" && v != "vs.1.0") {
                error = where() + "最初の文は vs.1.1 (版の宣言) でなければなりません";
                return E_FAIL;
            }
            version = v == "vs.1.1" ? kVersion11 : kVersion10;
            out.push_back(version);
            continue;
        }
        LineAssembler assembler(version, out);
        if (!assembler.instruction(statement)) {
            error = where() + assembler.problem();
            return E_FAIL;
        }
    }
    if (version == 0) {
        error = "版の宣言 vs.1.1 がありません";
        return E_FAIL;
    }
    out.push_back(kEnd);
    // The one place where tokens is filled, after every statement has passed.
    tokens = std::move(out);
    error.clear();
    return S_OK;
}

}  // namespace vnqshader
