// Shader compiler and shader objects of the graphics contract (platform/Graphics.h) on the
// headless machine: a checker over the in-memory shader files, strict enough that a
// missing, empty, truncated or mismatched file fails where the real compiler or device would.
#include "platform/headless/HeadlessGraphicsState.h"
#include <algorithm>
#include <cctype>
#include <regex>
#include <sstream>

using namespace headless::detail;

namespace {

constexpr Result kFileNotFound = static_cast<Result>(0x80070002u);   // HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND)
constexpr Result kCompileFailed = static_cast<Result>(0x80004005u);  // E_FAIL, as the compiler answers

// Keeps the open brackets as a stack, so order matters as well as number: "({)}" fails at the
// first closing bracket. Brackets inside comments count too. Empty text is balanced.
bool Balanced(const std::string& source)
{
    std::string open;
    for (char c : source) {
        if (c == '(' || c == '{' || c == '[')
            open.push_back(c);
        else if (c == ')' || c == '}' || c == ']') {
            const char expected = c == ')' ? '(' : c == '}' ? '{' : '[';
            if (open.empty() || open.back() != expected)
                return false;
            open.pop_back();
        }
    }
    return open.empty();
}

std::string Upper(std::string text)
{
    // The cast to unsigned char is needed because toupper is undefined for negative values other
    // than EOF.
    for (char& c : text)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

// "COLOR" → "COLOR0"; "TEXCOORD1" stays.
std::string Semantic(std::string name)
{
    name = Upper(name);
    // The added 0 makes a shader's COLOR equal to a layout element named COLOR with index 0.
    if (name.empty() || !std::isdigit(static_cast<unsigned char>(name.back())))
        name += '0';
    return name;
}

std::vector<std::string> SemanticsIn(const std::string& text)
{
    std::vector<std::string> result;
    // Takes the identifier after each colon. The pattern is static so that it is built only once.
    static const std::regex pattern(R"(:\s*([A-Za-z_][A-Za-z0-9_]*))");
    for (auto it = std::sregex_iterator(text.begin(), text.end(), pattern); it != std::sregex_iterator(); ++it)
        result.push_back(Semantic((*it)[1]));
    return result;
}

// The input semantics of the entry point: from its parameters, or from the struct a parameter
// without a semantic is declared with. System values (SV_...) come from no buffer.
std::vector<std::string> InputSemantics(const std::string& source, size_t openParen)
{
    // The scan starts on the opening bracket itself, which brings depth to 1, and ends at the
    // bracket that brings it back to 0. Nested brackets do not end the list. The caller has
    // already checked the balance, so a match exists.
    size_t close = openParen;
    for (int depth = 0; close < source.size(); ++close) {
        if (source[close] == '(')
            ++depth;
        else if (source[close] == ')' && --depth == 0)
            break;
    }
    const std::string params = source.substr(openParen + 1, close - openParen - 1);
    std::vector<std::string> result;
    std::stringstream list(params);
    std::string param;
    while (std::getline(list, param, ',')) {
        // A parameter with its own semantic is complete, and its type need not be looked up.
        if (param.find(':') != std::string::npos) {
            for (const std::string& s : SemanticsIn(param))
                result.push_back(s);
            continue;
        }
        std::smatch type;
        // Picks out the type name, stepping over a leading "in": "in VSInput input" gives VSInput.
        static const std::regex typePattern(R"(^\s*(?:in\s+)?([A-Za-z_][A-Za-z0-9_]*))");
        if (!std::regex_search(param, type, typePattern))
            continue;
        // The struct body ends at the first closing brace. A type with no struct in this source,
        // such as float4, adds no semantics.
        const std::regex structPattern("struct\\s+" + type[1].str() + "\\s*\\{([^}]*)\\}");
        std::smatch body;
        if (std::regex_search(source, body, structPattern))
            for (const std::string& s : SemanticsIn(body[1]))
                result.push_back(s);
    }
    // Names are already upper case with an index here, so SV_VertexID arrives as SV_VERTEXID0 and
    // the single prefix test catches any spelling.
    result.erase(std::remove_if(result.begin(), result.end(),
                                [](const std::string& s) { return s.rfind("SV_", 0) == 0; }),
                 result.end());
    return result;
}

// Turns .\Shaders\main.hlsl into main. The extension is matched in lower case only, and a name
// that is nothing but the extension is kept.
std::string ProgramName(const std::u16string& path)
{
    const size_t slash = path.find_last_of(u"\\/");
    std::u16string file = path.substr(slash == std::u16string::npos ? 0 : slash + 1);
    if (file.size() > 5 && file.substr(file.size() - 5) == u".hlsl")
        file.resize(file.size() - 5);
    std::string name;
    for (char16_t c : file)
        name += c < 0x80 ? static_cast<char>(c) : '?';
    return name;
}

// Blob layout: "<profile>\n<program>\n<semantic>\n<semantic>...".
std::vector<std::string> Lines(const std::string& bytes)
{
    std::vector<std::string> lines;
    std::stringstream in(bytes);
    // The newline at the end of a blob adds no empty line, so a pixel shader blob gives exactly
    // two lines and an empty one gives none.
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

} // namespace

namespace gfx {

Result CompileShaderFromFile(const char16_t* path, const char* entryPoint, const char* profile, Blob** out)
{
    // Failures are recorded too, with no object and the code as value, and out is left untouched.
    auto fail = [](Result code) {
        RecordCall("CompileShaderFromFile", nullptr, static_cast<uint32_t>(code));
        return code;
    };
    if (auto failure = headless::TakeFailure("CompileShaderFromFile"))
        return fail(*failure);
    const auto& files = gpu().files;
    // The path must match a stored key exactly; another slash style or letter case counts as file
    // not found.
    const auto file = files.find(path);
    if (file == files.end())
        return fail(kFileNotFound);
    const std::string& source = file->second;
    const std::string target = profile;
    if (target != "vs_4_0" && target != "ps_4_0")
        return fail(kCompileFailed);
    // This has to pass before InputSemantics runs, which counts on finding the closing bracket.
    if (!Balanced(source))
        return fail(kCompileFailed);
    // The word boundary keeps an entry point called main from matching inside "domain(". The name
    // goes into the pattern unescaped, so it must be a plain identifier. The first match in the
    // source is used.
    const std::regex entry("\\b" + std::string(entryPoint) + "\\s*\\(");
    std::smatch found;
    if (!std::regex_search(source, found, entry))
        return fail(kCompileFailed);
    Blob* blob = NewObject<Blob>("Blob");
    // A vertex shader with a position and a colour could give the lines vs_4_0, main, POSITION0
    // and COLOR0. The creation functions below read this text back.
    blob->bytes = target + "\n" + ProgramName(path) + "\n";
    if (target == "vs_4_0") {
        // The match ends with the opening bracket, so its last character is where the parameter
        // list begins.
        const size_t openParen = static_cast<size_t>(found.position(0) + found.length(0) - 1);
        for (const std::string& s : InputSemantics(source, openParen))
            blob->bytes += s + "\n";
    }
    *out = blob;
    RecordCall("CompileShaderFromFile", blob);
    return 0;
}

// The pointer leads into the blob's own bytes and is good only while the blob exists.
const void* BlobData(Blob* blob) { return blob->bytes.data(); }
size_t BlobSize(Blob* blob) { return blob->bytes.size(); }

Result CreateVertexShader(Device*, const void* code, size_t size, VertexShader** out)
{
    auto fail = [](Result code) {
        RecordCall("CreateVertexShader", nullptr, static_cast<uint32_t>(code));
        return code;
    };
    if (auto failure = headless::TakeFailure("CreateVertexShader"))
        return fail(*failure);
    // The size is passed along because the code is a byte range that need not end in a zero.
    const auto lines = Lines(std::string(static_cast<const char*>(code), size));
    // A blob compiled as a pixel shader is refused here by its first line, as is one with no
    // program name.
    if (lines.size() < 2 || lines[0] != "vs_4_0")
        return fail(kInvalidArgument);
    VertexShader* shader = NewObject<VertexShader>("CreateVertexShader");
    // RecordDraw later copies this name into each draw made with the shader.
    shader->program = lines[1];
    *out = shader;
    RecordCall(shader->kind, shader);
    return 0;
}

Result CreatePixelShader(Device*, const void* code, size_t size, PixelShader** out)
{
    auto fail = [](Result code) {
        RecordCall("CreatePixelShader", nullptr, static_cast<uint32_t>(code));
        return code;
    };
    if (auto failure = headless::TakeFailure("CreatePixelShader"))
        return fail(*failure);
    const auto lines = Lines(std::string(static_cast<const char*>(code), size));
    // The same check the other way round: only a blob compiled for ps_4_0 is accepted.
    if (lines.size() < 2 || lines[0] != "ps_4_0")
        return fail(kInvalidArgument);
    PixelShader* shader = NewObject<PixelShader>("CreatePixelShader");
    shader->program = lines[1];
    *out = shader;
    RecordCall(shader->kind, shader);
    return 0;
}

Result CreateInputLayout(Device*, const InputElement* elements, uint32_t count, const void* code, size_t size,
                         InputLayout** out)
{
    auto fail = [](Result code) {
        RecordCall("CreateInputLayout", nullptr, static_cast<uint32_t>(code));
        return code;
    };
    if (auto failure = headless::TakeFailure("CreateInputLayout"))
        return fail(*failure);
    const auto lines = Lines(std::string(static_cast<const char*>(code), size));
    // The layout is checked against the vertex shader's blob, since only that one lists input
    // semantics.
    if (lines.size() < 2 || lines[0] != "vs_4_0")
        return fail(kInvalidArgument);
    // Every input of the vertex shader must come from an element of the layout.
    for (size_t i = 2; i < lines.size(); ++i) {
        bool supplied = false;
        // Name and index are joined before comparing, so "Color" with index 0 supplies COLOR0.
        // Elements the shader does not use are allowed.
        for (uint32_t e = 0; e < count; ++e)
            supplied = supplied || Upper(elements[e].semanticName) + std::to_string(elements[e].semanticIndex) == lines[i];
        if (!supplied)
            return fail(kInvalidArgument);
    }
    InputLayout* layout = NewObject<InputLayout>("InputLayout");
    layout->program = lines[1];
    for (uint32_t e = 0; e < count; ++e) {
        layout->names.push_back(elements[e].semanticName);
        layout->elements.push_back(elements[e]);
        // The stored element is pointed at the layout's own copy of the name, so the caller's
        // string may go away. This needs names to keep its existing strings in place while it
        // grows.
        layout->elements.back().semanticName = layout->names.back().c_str();
    }
    *out = layout;
    RecordCall("CreateInputLayout", layout);
    return 0;
}

} // namespace gfx
