// The encyclopedia's generator, run on the build machine: writes our own 3D
// models as ".x" files (text, binary and their compressed forms) and their
// textures (BMP, PNG and JPEG) (simple but recognisable shapes built from
// boxes, prisms and cylinders, with turning rotors and turrets), the entry
// list of the encyclopedia from the unit-type table, and the description
// texts cut from one readable source.
//
//   modelgen models <folder>                  001.x .. 008.x
//   modelgen booklist <weapon.csv> <out.txt>  one entry a unit type (UTF-8)
//   modelgen photos <weapon.csv> <folder>     photoNNNN.bmp of the unit types without a model
//   modelgen split <texts> <folder>           "== NNNN" sections into NNNN.txt
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <jpeglib.h>
#include <png.h>
#include <zlib.h>

namespace {

[[noreturn]] void fail(const std::string& text) { throw std::runtime_error(text); }

// A 24-bit picture (rgb top row first, three bytes a pixel) as a
// bottom-up BMP with rows padded to four bytes. Exact magenta, the
// transparent colour of unit pictures, is moved off by one step of green.
void writeBmp(const std::string& path, int W, int H, const std::vector<unsigned char>& rgb)
{
    const int stride = (W * 3 + 3) & ~3;
    const std::uint32_t size = 54 + stride * H;
    std::string out(size, '\0');
    auto put32 = [&](int at, std::uint32_t v) { for (int k = 0; k < 4; ++k) out[at + k] = static_cast<char>(v >> (8 * k)); };
    out[0] = 'B';
    out[1] = 'M';
    put32(2, size);
    put32(10, 54);
    put32(14, 40);
    put32(18, W);
    put32(22, H);
    out[26] = 1;
    out[28] = 24;
    put32(34, stride * H);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            const unsigned char* c = &rgb[((H - 1 - y) * W + x) * 3];
            char* d = &out[54 + y * stride + x * 3];
            d[0] = static_cast<char>(c[2]);
            d[1] = static_cast<char>(c[1] == 0 && c[0] == 255 && c[2] == 255 ? 1 : c[1]);
            d[2] = static_cast<char>(c[0]);
        }
    std::ofstream o(path, std::ios::binary);
    o << out;
    if (!o) fail("cannot write " + path);
}

// A picture (rgb top row first, three bytes a pixel) as a PNG and as a
// JPEG, written with the image libraries of the build machine.
void writePng(const std::string& path, int W, int H, const std::vector<unsigned char>& rgb)
{
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = W;
    image.height = H;
    image.format = PNG_FORMAT_RGB;
    if (!png_image_write_to_file(&image, path.c_str(), 0, rgb.data(), 0, nullptr)) fail("cannot write " + path);
}

void writeJpeg(const std::string& path, int W, int H, const std::vector<unsigned char>& rgb)
{
    FILE* out = std::fopen(path.c_str(), "wb");
    if (!out) fail("cannot write " + path);
    jpeg_compress_struct info{};
    jpeg_error_mgr errors{};
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    jpeg_stdio_dest(&info, out);
    info.image_width = W;
    info.image_height = H;
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 92, TRUE);
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        JSAMPROW row = const_cast<JSAMPROW>(&rgb[static_cast<std::size_t>(info.next_scanline) * W * 3]);
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    if (std::fclose(out) != 0) fail("cannot write " + path);
}

// A camouflage of three colours over a ground colour, tiling seamlessly
// (the blotches come from whole periods of sines).
std::vector<unsigned char> camouflage(int W, int H, const unsigned char ground[3], const unsigned char first[3],
                                      const unsigned char second[3])
{
    std::vector<unsigned char> rgb(W * H * 3);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            const double u = 2 * M_PI * x / W, v = 2 * M_PI * y / H;
            const double a = std::sin(u * 2 + std::sin(v * 3)) + std::sin(v * 2 + 1.3 * std::sin(u));
            const double b = std::sin(u * 3 + 2.0 + std::cos(v * 2)) + std::cos(v * 3 - std::sin(u * 2));
            const unsigned char* c = a > 0.9 ? first : b > 1.1 ? second : ground;
            for (int k = 0; k < 3; ++k) rgb[(y * W + x) * 3 + k] = c[k];
        }
    return rgb;
}

// The tank's camouflage: olive ground with blotches of dark green and
// brown, as a BMP (the turret's) and a PNG (the hull's). The truck's
// cover: sand with blotches of rust orange and earth, as a JPEG.
void writeTextures(const std::string& folder)
{
    const unsigned char olive[3] = {104, 112, 70}, darkGreen[3] = {52, 70, 40}, brown[3] = {112, 86, 56};
    const std::vector<unsigned char> tank = camouflage(128, 128, olive, darkGreen, brown);
    writeBmp(folder + "/camo.bmp", 128, 128, tank);
    writePng(folder + "/camo.png", 128, 128, tank);
    const unsigned char sand[3] = {176, 160, 112}, rust[3] = {200, 110, 50}, earth[3] = {120, 96, 64};
    writeJpeg(folder + "/cover.jpg", 128, 128, camouflage(128, 128, sand, rust, earth));
}

struct V {
    double x, y, z;
};

// A bone of a skinned mesh: the frame of that name pulls the listed
// vertices with their weights; the frame's rest place is undone by the
// offset (a translation: our bones are never turned at rest).
struct Bone {
    std::string name;
    V rest{0, 0, 0};
    std::vector<int> vertices;
    std::vector<double> weights;
};

struct Mesh {
    // A picture of the model folder laid over material 0, mapped from
    // above and the side (u from x, v from z and y).
    std::string texture;
    std::vector<Bone> bones;
    std::vector<V> vertices;
    std::vector<std::vector<int>> faces;
    std::vector<int> faceMaterial;
    std::vector<std::vector<double>> materials;  // r, g, b

    int material(double r, double g, double b)
    {
        for (std::size_t i = 0; i < materials.size(); ++i)
            if (materials[i][0] == r && materials[i][1] == g && materials[i][2] == b) return static_cast<int>(i);
        materials.push_back({r, g, b});
        return static_cast<int>(materials.size() - 1);
    }

    void face(std::vector<int> f, int m)
    {
        faces.push_back(std::move(f));
        faceMaterial.push_back(m);
    }

    // Turns the faces from `first` on so that each is wound clockwise as
    // seen from outside its shape (centred at c): the program culls the
    // faces wound the other way.
    void orientFrom(std::size_t first, V c)
    {
        for (std::size_t i = first; i < faces.size(); ++i) {
            std::vector<int>& f = faces[i];
            const V& a = vertices[f[0]];
            V n{0, 0, 0}, mid{0, 0, 0};
            // The face's normal as the program reckons it for a clockwise
            // face, summed over its fan (a cone's point may close a triangle).
            for (std::size_t k = 1; k + 1 < f.size(); ++k) {
                const V& b = vertices[f[k]];
                const V& d = vertices[f[k + 1]];
                const V u{b.x - a.x, b.y - a.y, b.z - a.z}, w{d.x - a.x, d.y - a.y, d.z - a.z};
                n = {n.x + u.y * w.z - u.z * w.y, n.y + u.z * w.x - u.x * w.z, n.z + u.x * w.y - u.y * w.x};
            }
            for (int v : f) mid = {mid.x + vertices[v].x, mid.y + vertices[v].y, mid.z + vertices[v].z};
            const double count = static_cast<double>(f.size());
            const V out{mid.x / count - c.x, mid.y / count - c.y, mid.z / count - c.z};
            if (n.x * out.x + n.y * out.y + n.z * out.z < 0) std::reverse(f.begin(), f.end());
        }
    }

    // A box centred at c with the full sizes s; taper narrows the top face
    // in x and z by that factor (1 for a plain box).
    void box(V c, V s, int m, double taperX = 1, double taperZ = 1)
    {
        const std::size_t firstFace = faces.size();
        const int base = static_cast<int>(vertices.size());
        for (int k = 0; k < 8; ++k) {
            const double sx = (k & 1) ? 0.5 : -0.5, sy = (k & 2) ? 0.5 : -0.5, sz = (k & 4) ? 0.5 : -0.5;
            const double fx = sy > 0 ? taperX : 1, fz = sy > 0 ? taperZ : 1;
            vertices.push_back({c.x + sx * s.x * fx, c.y + sy * s.y, c.z + sz * s.z * fz});
        }
        const int q[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
        for (const auto& f : q) face({base + f[0], base + f[1], base + f[2], base + f[3]}, m);
        orientFrom(firstFace, c);
    }

    // A cylinder (or cone, r1 != r0) from a to b along one axis (0 x, 1 y, 2 z).
    void cylinder(V a, double length, int axis, double r0, double r1, int m, int segments = 12)
    {
        const std::size_t firstFace = faces.size();
        const int base = static_cast<int>(vertices.size());
        for (int end = 0; end < 2; ++end)
            for (int k = 0; k < segments; ++k) {
                const double t = 2 * M_PI * k / segments, r = end ? r1 : r0;
                const double u = r * std::cos(t), w = r * std::sin(t), along = end ? length : 0;
                if (axis == 0) vertices.push_back({a.x + along, a.y + u, a.z + w});
                else if (axis == 1) vertices.push_back({a.x + u, a.y + along, a.z + w});
                else vertices.push_back({a.x + u, a.y + w, a.z + along});
            }
        for (int k = 0; k < segments; ++k) {
            const int n = (k + 1) % segments;
            face({base + k, base + n, base + segments + n, base + segments + k}, m);
        }
        std::vector<int> cap0, cap1;
        for (int k = 0; k < segments; ++k) {
            cap0.push_back(base + segments - 1 - k);
            cap1.push_back(base + segments + k);
        }
        face(cap0, m);
        face(cap1, m);
        const double half = length / 2;
        orientFrom(firstFace, axis == 0 ? V{a.x + half, a.y, a.z} : axis == 1 ? V{a.x, a.y + half, a.z} : V{a.x, a.y, a.z + half});
    }
};

struct Frame {
    std::string name;
    V offset{0, 0, 0};
    Mesh mesh;
    std::vector<Frame> children;
    // Turning about y: period in ms and the swing (0 a full turn).
    int period = 0;
    double swingDegrees = 0;
    int axis = 1;  // 0 x, 1 y
};

// A moving part: placed at offset on its parent, turning about y (swing 0: a full turn).
Frame movingPart(const char* name, V offset, int period, double swingDegrees)
{
    Frame part{name};
    part.offset = offset;
    part.period = period;
    part.swingDegrees = swingDegrees;
    return part;
}

void writeMesh(std::ostream& o, const Mesh& m, const std::string& indent)
{
    o << indent << "Mesh {\n" << indent << "  " << m.vertices.size() << ";\n";
    for (std::size_t i = 0; i < m.vertices.size(); ++i)
        o << indent << "  " << m.vertices[i].x << ";" << m.vertices[i].y << ";" << m.vertices[i].z << ";"
          << (i + 1 < m.vertices.size() ? "," : ";") << "\n";
    o << indent << "  " << m.faces.size() << ";\n";
    for (std::size_t i = 0; i < m.faces.size(); ++i) {
        o << indent << "  " << m.faces[i].size() << ";";
        for (std::size_t k = 0; k < m.faces[i].size(); ++k) o << (k ? "," : "") << m.faces[i][k];
        o << ";" << (i + 1 < m.faces.size() ? "," : ";") << "\n";
    }
    if (!m.texture.empty()) {
        o << indent << "  MeshTextureCoords {\n" << indent << "    " << m.vertices.size() << ";\n";
        for (std::size_t i = 0; i < m.vertices.size(); ++i)
            o << indent << "    " << m.vertices[i].x * 0.3 << ";" << (m.vertices[i].z + m.vertices[i].y) * 0.3 << ";"
              << (i + 1 < m.vertices.size() ? "," : ";") << "\n";
        o << indent << "  }\n";
    }
    o << indent << "  MeshMaterialList {\n" << indent << "    " << m.materials.size() << ";\n"
      << indent << "    " << m.faceMaterial.size() << ";\n";
    for (std::size_t i = 0; i < m.faceMaterial.size(); ++i)
        o << indent << "    " << m.faceMaterial[i] << (i + 1 < m.faceMaterial.size() ? "," : ";") << "\n";
    for (std::size_t k = 0; k < m.materials.size(); ++k) {
        const auto& c = m.materials[k];
        // A textured material lets the picture's own colours through.
        const bool textured = k == 0 && !m.texture.empty();
        o << indent << "    Material {\n" << indent << "      " << (textured ? 1.0 : c[0]) << ";" << (textured ? 1.0 : c[1])
          << ";" << (textured ? 1.0 : c[2]) << ";1.0;;\n" << indent << "      8.0;\n" << indent << "      0.1;0.1;0.1;;\n"
          << indent << "      0.0;0.0;0.0;;\n";
        if (textured) o << indent << "      TextureFilename { \"" << m.texture << "\"; }\n";
        o << indent << "    }\n";
    }
    o << indent << "  }\n";
    if (!m.bones.empty()) o << indent << "  XSkinMeshHeader { 2; 2; " << m.bones.size() << "; }\n";
    for (const Bone& b : m.bones) {
        o << indent << "  SkinWeights {\n" << indent << "    \"" << b.name << "\";\n" << indent << "    "
          << b.vertices.size() << ";\n" << indent << "    ";
        for (std::size_t i = 0; i < b.vertices.size(); ++i) o << (i ? "," : "") << b.vertices[i];
        o << ";\n" << indent << "    ";
        for (std::size_t i = 0; i < b.weights.size(); ++i) o << (i ? "," : "") << b.weights[i];
        o << ";\n" << indent << "    1,0,0,0,0,1,0,0,0,0,1,0," << -b.rest.x << "," << -b.rest.y << "," << -b.rest.z
          << ",1;;\n" << indent << "  }\n";
    }
    o << indent << "}\n";
}

void writeFrame(std::ostream& o, const Frame& f, const std::string& indent)
{
    o << indent << "Frame " << f.name << " {\n";
    o << indent << "  FrameTransformMatrix {\n" << indent << "    1.0,0.0,0.0,0.0,0.0,1.0,0.0,0.0,0.0,0.0,1.0,0.0,"
      << f.offset.x << "," << f.offset.y << "," << f.offset.z << ",1.0;;\n" << indent << "  }\n";
    if (!f.mesh.vertices.empty()) writeMesh(o, f.mesh, indent + "  ");
    for (const Frame& c : f.children) writeFrame(o, c, indent + "  ");
    o << indent << "}\n";
}

void collectAnimations(std::ostream& o, const Frame& f)
{
    if (f.period > 0) {
        // Rotation keys (w, x, y, z) about y; the file's quaternions turn the
        // other way round from the matrices, so w carries the sign.
        o << "  Animation {\n    {" << f.name << "}\n    AnimationKey {\n      0;\n      5;\n";
        for (int k = 0; k <= 4; ++k) {
            const double degrees = f.swingDegrees == 0 ? 90.0 * k : f.swingDegrees * std::sin(M_PI * k / 2);
            const double half = degrees * M_PI / 360.0;
            const double sx = f.axis == 0 ? std::sin(half) : 0.0, sy = f.axis == 1 ? std::sin(half) : 0.0;
            o << "      " << f.period * k / 4 << ";4;" << -std::cos(half) << "," << sx << "," << sy << "," << 0.0 << ";;"
              << (k < 4 ? "," : ";") << "\n";
        }
        o << "    }\n    AnimationKey {\n      2;\n      1;\n      0;3;" << f.offset.x << "," << f.offset.y << ","
          << f.offset.z << ";;;\n    }\n  }\n";
    }
    for (const Frame& c : f.children) collectAnimations(o, c);
}

// A file's bytes in the compressed form of its kind ("tzip" for text,
// "bzip" for binary): the size of the whole file once expanded, then
// blocks of at most 32 KB of what follows the header, each a deflate
// stream that may look back into the blocks before it, stored as its
// expanded size, its stored size and "CK" before the stream.
std::string compressedForm(const std::string& file)
{
    const std::string body = file.substr(16);
    std::string out = file.substr(0, 16);
    out.replace(8, 4, file.compare(8, 4, "txt ") == 0 ? "tzip" : "bzip");
    auto put16 = [&](unsigned v) { out += static_cast<char>(v & 255); out += static_cast<char>(v >> 8 & 255); };
    const std::uint32_t whole = static_cast<std::uint32_t>(file.size());
    for (int k = 0; k < 4; ++k) out += static_cast<char>(whole >> (8 * k) & 255);
    for (std::size_t at = 0; at < body.size(); at += 32768) {
        const std::size_t n = std::min<std::size_t>(32768, body.size() - at);
        z_stream z{};
        if (deflateInit2(&z, 9, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK) fail("deflate");
        if (at > 0) {
            const std::size_t look = std::min<std::size_t>(at, 32768);
            deflateSetDictionary(&z, reinterpret_cast<const Bytef*>(body.data() + at - look), static_cast<uInt>(look));
        }
        std::string packed(deflateBound(&z, static_cast<uLong>(n)), '\0');
        z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(body.data() + at));
        z.avail_in = static_cast<uInt>(n);
        z.next_out = reinterpret_cast<Bytef*>(&packed[0]);
        z.avail_out = static_cast<uInt>(packed.size());
        if (deflate(&z, Z_FINISH) != Z_STREAM_END) fail("deflate");
        packed.resize(z.total_out);
        deflateEnd(&z);
        if (packed.size() + 2 > 0xFFFF) fail("a block does not pack");
        put16(static_cast<unsigned>(n));
        put16(static_cast<unsigned>(packed.size() + 2));
        out += "CK";
        out += packed;
    }
    return out;
}

void writeFile(const std::string& path, const std::string& bytes)
{
    std::ofstream o(path, std::ios::binary);
    o << bytes;
    if (!o) fail("cannot write " + path);
}

std::string textModel(const Frame& root)
{
    std::ostringstream o;
    o << "xof 0302txt 0032\n";
    // Declared ahead of the data, as modelling programs write them.
    o << "template Header {\n <3D82AB43-62DA-11cf-AB39-0020AF71E433>\n WORD major;\n WORD minor;\n DWORD flags;\n}\n"
         "template Frame {\n <3D82AB46-62DA-11cf-AB39-0020AF71E433>\n [...]\n}\n"
         "Header {\n 1;\n 0;\n 1;\n}\n";
    o << "// " << root.name << ": drawn by the project's model generator\n";
    writeFrame(o, root, "");
    std::ostringstream animations;
    collectAnimations(animations, root);
    if (!animations.str().empty()) o << "AnimationSet Motion {\n" << animations.str() << "}\n";
    return o.str();
}

// ---- The binary form: the same objects as 16-bit tokens (names with
// their lengths, integer lists, lists of 32-bit floats).
struct BinaryOut {
    std::string s = "xof 0302bin 0032";
    void token(std::uint16_t t) { s.append(reinterpret_cast<const char*>(&t), 2); }
    void u32(std::uint32_t v) { s.append(reinterpret_cast<const char*>(&v), 4); }
    void name(const std::string& n)
    {
        token(1);
        u32(static_cast<std::uint32_t>(n.size()));
        s += n;
    }
    void open(const std::string& type, const std::string& objectName = "")
    {
        name(type);
        if (!objectName.empty()) name(objectName);
        token(10);
    }
    void close() { token(11); }
    void integers(const std::vector<std::uint32_t>& v)
    {
        token(6);
        u32(static_cast<std::uint32_t>(v.size()));
        for (std::uint32_t x : v) u32(x);
    }
    void floats(const std::vector<double>& v)
    {
        token(7);
        u32(static_cast<std::uint32_t>(v.size()));
        for (double d : v) {
            const float x = static_cast<float>(d);
            s.append(reinterpret_cast<const char*>(&x), 4);
        }
    }
    void reference(const std::string& n)
    {
        token(10);
        name(n);
        token(11);
    }
};

void binaryFrame(BinaryOut& o, const Frame& f)
{
    o.open("Frame", f.name);
    o.open("FrameTransformMatrix");
    o.floats({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, f.offset.x, f.offset.y, f.offset.z, 1});
    o.close();
    const Mesh& m = f.mesh;
    if (!m.vertices.empty()) {
        if (!m.bones.empty() || !m.texture.empty()) fail("skinned and textured meshes are written in the text form");
        o.open("Mesh");
        o.integers({static_cast<std::uint32_t>(m.vertices.size())});
        std::vector<double> positions;
        for (const V& v : m.vertices) positions.insert(positions.end(), {v.x, v.y, v.z});
        o.floats(positions);
        std::vector<std::uint32_t> faces{static_cast<std::uint32_t>(m.faces.size())};
        for (const auto& face : m.faces) {
            faces.push_back(static_cast<std::uint32_t>(face.size()));
            for (int i : face) faces.push_back(static_cast<std::uint32_t>(i));
        }
        o.integers(faces);
        o.open("MeshMaterialList");
        std::vector<std::uint32_t> list{static_cast<std::uint32_t>(m.materials.size()),
                                        static_cast<std::uint32_t>(m.faceMaterial.size())};
        for (int k : m.faceMaterial) list.push_back(static_cast<std::uint32_t>(k));
        o.integers(list);
        for (const auto& c : m.materials) {
            o.open("Material");
            o.floats({c[0], c[1], c[2], 1.0, 8.0, 0.1, 0.1, 0.1, 0, 0, 0});
            o.close();
        }
        o.close();
        o.close();
    }
    for (const Frame& c : f.children) binaryFrame(o, c);
    o.close();
}

void binaryAnimations(BinaryOut& o, const Frame& f)
{
    if (f.period > 0) {
        o.open("Animation");
        o.reference(f.name);
        o.open("AnimationKey");
        o.integers({0, 5});
        for (int k = 0; k <= 4; ++k) {
            const double degrees = f.swingDegrees == 0 ? 90.0 * k : f.swingDegrees * std::sin(M_PI * k / 2);
            const double half = degrees * M_PI / 360.0;
            o.integers({static_cast<std::uint32_t>(f.period * k / 4), 4});
            o.floats({-std::cos(half), f.axis == 0 ? std::sin(half) : 0.0, f.axis == 1 ? std::sin(half) : 0.0, 0.0});
        }
        o.close();
        o.open("AnimationKey");
        o.integers({2, 1, 0, 3});
        o.floats({f.offset.x, f.offset.y, f.offset.z});
        o.close();
        o.close();
    }
    for (const Frame& c : f.children) binaryAnimations(o, c);
}

std::string binaryModel(const Frame& root)
{
    BinaryOut o;
    binaryFrame(o, root);
    BinaryOut animations;
    animations.s.clear();
    binaryAnimations(animations, root);
    if (!animations.s.empty()) {
        o.open("AnimationSet", "Motion");
        o.s += animations.s;
        o.close();
    }
    return o.s;
}

Frame jet()
{
    Frame f{"Jet"};
    Mesh& m = f.mesh;
    const int grey = m.material(0.62, 0.66, 0.70), dark = m.material(0.25, 0.28, 0.32), glass = m.material(0.2, 0.35, 0.55);
    m.box({0, 0, 0}, {0.7, 0.6, 5.0}, grey);
    m.cylinder({0, 0, 2.5}, 1.4, 2, 0.33, 0.02, grey, 8);
    m.box({0, 0.38, 1.4}, {0.45, 0.3, 1.2}, glass, 0.7, 0.8);
    m.box({0, -0.05, -0.3}, {5.2, 0.1, 1.8}, grey, 1, 1);
    m.box({0, -0.05, -2.2}, {2.2, 0.08, 0.8}, grey);
    m.box({0, 0.8, -2.1}, {0.1, 1.2, 1.1}, dark, 1, 0.6);
    m.cylinder({0, 0, -2.9}, 0.4, 2, 0.3, 0.25, dark, 10);
    return f;
}

Frame helicopter()
{
    Frame f{"Helicopter"};
    Mesh& m = f.mesh;
    const int olive = m.material(0.36, 0.42, 0.30), glass = m.material(0.2, 0.3, 0.45), dark = m.material(0.15, 0.15, 0.15);
    m.box({0, 0, 0.3}, {1.2, 1.2, 3.0}, olive, 0.8, 0.9);
    m.box({0, 0.15, 1.9}, {1.0, 0.8, 0.6}, glass, 0.8, 0.6);
    m.box({0, 0.25, -2.4}, {0.3, 0.3, 3.0}, olive);
    m.box({0, 0.7, -3.8}, {0.1, 1.0, 0.5}, olive);
    m.box({0.5, -0.8, 0.3}, {0.08, 0.08, 2.6}, dark);
    m.box({-0.5, -0.8, 0.3}, {0.08, 0.08, 2.6}, dark);
    m.cylinder({0, 0.6, 0.3}, 0.35, 1, 0.12, 0.12, dark, 8);
    Frame rotor = movingPart("Rotor", {0, 0.98, 0.3}, 400, 0);
    const int blade = rotor.mesh.material(0.1, 0.1, 0.1);
    rotor.mesh.box({0, 0, 0}, {7.0, 0.05, 0.3}, blade);
    rotor.mesh.box({0, 0, 0}, {0.3, 0.05, 7.0}, blade);
    f.children.push_back(rotor);
    return f;
}

Frame tank()
{
    Frame f{"Tank"};
    Mesh& m = f.mesh;
    const int green = m.material(0.32, 0.40, 0.22), track = m.material(0.12, 0.12, 0.10);
    m.texture = "camo.png";
    m.box({0, 0.45, 0}, {2.0, 0.6, 3.8}, green, 0.9, 0.85);
    m.box({1.05, 0.25, 0}, {0.5, 0.55, 4.0}, track);
    m.box({-1.05, 0.25, 0}, {0.5, 0.55, 4.0}, track);
    for (int k = 0; k < 5; ++k) {
        m.cylinder({1.32, 0.22, -1.6 + 0.8 * k}, 0.06, 0, 0.24, 0.24, track, 10);
        m.cylinder({-1.38, 0.22, -1.6 + 0.8 * k}, 0.06, 0, 0.24, 0.24, track, 10);
    }
    Frame turret = movingPart("Turret", {0, 0.95, -0.2}, 4000, 35);
    const int tg = turret.mesh.material(0.36, 0.44, 0.25), metal = turret.mesh.material(0.22, 0.26, 0.18);
    turret.mesh.texture = "camo.bmp";
    turret.mesh.box({0, 0, 0}, {1.5, 0.5, 1.8}, tg, 0.8, 0.8);
    turret.mesh.cylinder({0, 0.05, 0.8}, 2.6, 2, 0.08, 0.07, metal, 8);
    f.children.push_back(turret);
    return f;
}

Frame truck()
{
    Frame f{"Vehicle"};
    Mesh& m = f.mesh;
    // Material 0 is the cargo cover, wearing its picture.
    m.texture = "cover.jpg";
    const int cover = m.material(0.55, 0.55, 0.40);
    const int olive = m.material(0.42, 0.44, 0.30), dark = m.material(0.1, 0.1, 0.1), glass = m.material(0.2, 0.3, 0.45);
    m.box({0, 0.9, 1.5}, {1.8, 1.1, 1.2}, olive, 1, 0.9);
    m.box({0, 1.1, 2.05}, {1.6, 0.45, 0.12}, glass);
    m.box({0, 0.7, -0.6}, {1.9, 0.3, 3.2}, olive);
    m.box({0, 1.2, -0.7}, {1.5, 0.7, 2.6}, cover);
    m.cylinder({0, 1.6, -1.6}, 2.0, 2, 0.18, 0.18, dark, 8);
    for (double z : {1.4, -0.4, -1.5}) {
        m.cylinder({0.9, 0.35, z}, 0.3, 0, 0.35, 0.35, dark, 12);
        m.cylinder({-1.2, 0.35, z}, 0.3, 0, 0.35, 0.35, dark, 12);
    }
    return f;
}

Frame ship()
{
    Frame f{"Ship"};
    Mesh& m = f.mesh;
    const int hull = m.material(0.50, 0.55, 0.60), deck = m.material(0.35, 0.38, 0.40), red = m.material(0.45, 0.12, 0.10);
    m.box({0, 0.2, -0.5}, {1.6, 1.0, 7.0}, hull, 1.1, 1.0);
    m.box({0, -0.45, -0.5}, {1.4, 0.3, 6.8}, red);
    m.cylinder({0, 0.2, 3.0}, 1.6, 2, 0.75, 0.05, hull, 4);
    m.box({0, 1.05, -0.8}, {1.1, 0.7, 2.0}, deck);
    m.box({0, 1.65, -0.6}, {0.8, 0.5, 1.0}, deck);
    m.cylinder({0, 1.9, -0.6}, 1.8, 1, 0.07, 0.04, deck, 6);
    m.box({0, 2.8, -0.6}, {0.8, 0.06, 0.06}, deck);
    m.cylinder({0, 1.4, -2.0}, 0.9, 1, 0.25, 0.22, deck, 10);
    Frame gun = movingPart("Gun", {0, 0.95, 1.8}, 6000, 40);
    const int g = gun.mesh.material(0.42, 0.45, 0.48);
    gun.mesh.box({0, 0, 0}, {0.6, 0.35, 0.7}, g, 0.8, 0.8);
    gun.mesh.cylinder({0, 0.05, 0.3}, 1.0, 2, 0.05, 0.05, g, 6);
    f.children.push_back(gun);
    return f;
}

Frame submarine()
{
    Frame f{"Submarine"};
    Mesh& m = f.mesh;
    const int body = m.material(0.18, 0.20, 0.24);
    m.cylinder({0, 0, -2.5}, 5.0, 2, 0.6, 0.6, body, 16);
    m.cylinder({0, 0, 2.5}, 1.0, 2, 0.6, 0.1, body, 16);
    m.cylinder({0, 0, -2.5}, -1.4, 2, 0.6, 0.08, body, 16);
    m.box({0, 0.85, 0.8}, {0.35, 0.9, 1.2}, body, 1, 0.7);
    m.box({0, 0.95, 0.9}, {1.4, 0.06, 0.4}, body);
    m.box({0, 0, -3.5}, {2.0, 0.06, 0.5}, body);
    m.box({0, 0, -3.5}, {0.06, 1.6, 0.5}, body);
    return f;
}

// Three soldiers walking: one skinned mesh whose legs hang from hip frames
// that swing to and fro; the top of each leg is pulled half by the hip and
// half by the body, so the cloth bends at the hip instead of breaking.
Frame infantry()
{
    Frame f{"Infantry"};
    Mesh& m = f.mesh;
    const int cloth = m.material(0.35, 0.40, 0.28), skin = m.material(0.75, 0.60, 0.48), gear = m.material(0.15, 0.15, 0.12);
    const V places[3] = {{-1.0, 0, 0}, {0.2, 0, 0.6}, {1.2, 0, -0.4}};
    Bone body{"Infantry"};
    std::vector<Bone> legs;
    int soldier = 0;
    for (const V& p : places) {
        for (int side = 0; side < 2; ++side) {
            const double x = p.x + (side ? 0.13 : -0.13);
            const int first = static_cast<int>(m.vertices.size());
            m.box({x, p.y + 0.45, p.z}, {0.2, 0.9, 0.25}, cloth);
            const std::string name = std::string(side ? "LegR" : "LegL") + std::to_string(soldier);
            Bone leg{name, {x, p.y + 0.9, p.z}};
            for (int k = 0; k < 8; ++k) {
                const bool top = (k & 2) != 0;
                leg.vertices.push_back(first + k);
                leg.weights.push_back(top ? 0.5 : 1.0);
                if (top) {
                    body.vertices.push_back(first + k);
                    body.weights.push_back(0.5);
                }
            }
            legs.push_back(leg);
            // Left and right legs swing in opposite phase; the soldiers a
            // little apart in their step.
            Frame hip = movingPart(name.c_str(), leg.rest, 1200 + 100 * soldier, side ? -25.0 : 25.0);
            hip.axis = 0;
            f.children.push_back(hip);
        }
        const int upper = static_cast<int>(m.vertices.size());
        m.box({p.x, p.y + 1.25, p.z}, {0.55, 0.7, 0.3}, cloth);
        m.box({p.x, p.y + 1.75, p.z}, {0.26, 0.3, 0.26}, skin);
        m.box({p.x, p.y + 1.93, p.z}, {0.34, 0.1, 0.34}, gear);
        m.box({p.x + 0.35, p.y + 1.2, p.z + 0.2}, {0.08, 0.08, 0.9}, gear);
        for (int v = upper; v < static_cast<int>(m.vertices.size()); ++v) {
            body.vertices.push_back(v);
            body.weights.push_back(1.0);
        }
        ++soldier;
    }
    m.bones.push_back(body);
    for (const Bone& b : legs) m.bones.push_back(b);
    return f;
}

Frame missile()
{
    Frame f{"Missile"};
    Mesh& m = f.mesh;
    const int white = m.material(0.85, 0.85, 0.82), red = m.material(0.6, 0.15, 0.12);
    m.cylinder({0, 0, -2.5}, 4.5, 2, 0.3, 0.3, white, 14);
    m.cylinder({0, 0, 2.0}, 1.2, 2, 0.3, 0.02, red, 14);
    m.box({0, 0, -2.2}, {1.6, 0.05, 0.6}, red);
    m.box({0, 0, -2.2}, {0.05, 1.6, 0.6}, red);
    m.box({0, 0, 0.6}, {0.9, 0.04, 0.4}, white);
    m.box({0, 0, 0.6}, {0.04, 0.9, 0.4}, white);
    return f;
}

void writeModels(const std::string& folder)
{
    const Frame models[8] = {jet(), helicopter(), tank(), truck(), ship(), submarine(), infantry(), missile()};
    writeTextures(folder);
    for (int i = 0; i < 8; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "%03d.x", i + 1);
        // The program reads every form: the helicopter is kept in the
        // binary one, the submarine in the compressed text form and the
        // missile in the compressed binary form.
        const std::string bytes = i == 1 || i == 7 ? binaryModel(models[i]) : textModel(models[i]);
        writeFile(folder + "/" + name, i == 5 || i == 7 ? compressedForm(bytes) : bytes);
    }
}

std::vector<std::string> splitCommas(const std::string& line)
{
    std::vector<std::string> fields;
    std::string field;
    for (char c : line) {
        if (c == ',') {
            fields.push_back(field);
            field.clear();
        } else if (c != '\r') {
            field += c;
        }
    }
    fields.push_back(field);
    return fields;
}

// Unit types shown by a photograph instead of a 3D model (model number 0):
// the towed guns and the radar vehicles.
int photoKind(const std::string& kind)
{
    if (kind == "牽引野砲") return 1;
    if (kind == "牽引対空砲") return 2;
    if (kind == "ﾚｰﾀﾞｰ車両") return 3;
    return 0;
}

// The model of a unit type, by its id band and layer and movement type.
int modelFor(int id, const std::string& layer, const std::string& movement, const std::string& kind)
{
    if (photoKind(kind)) return 0;
    if (id >= 4700 && id < 4800) return 8;
    if (id >= 100 && id < 200) return 1;
    if (id >= 200 && id < 300) return 2;
    if (layer == "海中") return 6;
    if (layer == "海上") return 5;
    if (movement.rfind("歩兵", 0) == 0) return 7;
    if (movement.rfind("キャタピラ", 0) == 0) return 3;
    return 4;
}

void writeBookList(const std::string& weapons, const std::string& out)
{
    std::ifstream in(weapons, std::ios::binary);
    if (!in) fail("cannot read " + weapons);
    std::ofstream o(out, std::ios::binary);
    if (!o) fail("cannot write " + out);
    o << "Xfile名,兵器ID,倍率,メモ\n";
    std::string line;
    int entries = 0;
    while (std::getline(in, line)) {
        const std::vector<std::string> f = splitCommas(line);
        if (f.size() < 6 || f[0].empty()) continue;
        const int id = std::atoi(f[0].c_str());
        if (id <= 0) continue;
        const int model = modelFor(id, f[3], f[4], f[5]);
        // Big ships and carriers are seen from a little farther.
        const double scale = model == 5 && (f[5] == "空母" || f[5] == "戦艦" || f[5] == "ﾍﾘ空母") ? 0.8 : 1.0;
        o << model << "," << id << "," << scale << "," << f[1] << "\n";
        ++entries;
    }
    if (entries == 0) fail("no unit types in " + weapons);
}

// ---- Photographs: a 24-bit picture of 340 x 150 of the unit standing on
// open ground under a hazy sky, with a little grain so that it reads as a
// photograph rather than a drawing. Magenta is never used (it is the
// transparent colour of unit pictures).
struct Photo {
    static constexpr int W = 340, H = 150;
    std::vector<unsigned char> rgb = std::vector<unsigned char>(W * H * 3);
    void put(int x, int y, double r, double g, double b)
    {
        if (x < 0 || y < 0 || x >= W || y >= H) return;
        unsigned char* p = &rgb[(y * W + x) * 3];
        p[0] = static_cast<unsigned char>(std::min(255.0, std::max(0.0, r)));
        p[1] = static_cast<unsigned char>(std::min(255.0, std::max(0.0, g)));
        p[2] = static_cast<unsigned char>(std::min(255.0, std::max(0.0, b)));
    }
    void rect(double x0, double y0, double x1, double y1, double r, double g, double b)
    {
        for (int y = static_cast<int>(y0); y < static_cast<int>(y1); ++y)
            for (int x = static_cast<int>(x0); x < static_cast<int>(x1); ++x) {
                // Lit from above: the upper part of each block a little brighter.
                const double lift = 1.15 - 0.3 * (y - y0) / std::max(1.0, y1 - y0);
                put(x, y, r * lift, g * lift, b * lift);
            }
    }
    void disc(double cx, double cy, double radius, double r, double g, double b)
    {
        for (int y = static_cast<int>(cy - radius); y <= static_cast<int>(cy + radius); ++y)
            for (int x = static_cast<int>(cx - radius); x <= static_cast<int>(cx + radius); ++x)
                if ((x - cx) * (x - cx) + (y - cy) * (y - cy) <= radius * radius) put(x, y, r, g, b);
    }
    // A thick straight line (barrels, struts, trails).
    void bar(double x0, double y0, double x1, double y1, double width, double r, double g, double b)
    {
        const double length = std::hypot(x1 - x0, y1 - y0);
        for (double t = 0; t <= length; t += 0.5) {
            const double x = x0 + (x1 - x0) * t / length, y = y0 + (y1 - y0) * t / length;
            disc(x, y, width / 2, r, g, b);
        }
    }
};

void writePhoto(const std::string& path, int kind, int seed)
{
    Photo p;
    unsigned noise = 12345u + static_cast<unsigned>(seed) * 2654435761u;
    auto grain = [&]() {
        noise = noise * 1103515245u + 12345u;
        return static_cast<double>((noise >> 16) & 31) - 15.5;
    };
    const int horizon = 96;
    for (int y = 0; y < Photo::H; ++y)
        for (int x = 0; x < Photo::W; ++x) {
            const double g = grain() * 0.5;
            if (y < horizon) {
                const double t = static_cast<double>(y) / horizon;
                p.put(x, y, 150 + 60 * t + g, 175 + 45 * t + g, 205 + 25 * t + g);
            } else {
                const double t = static_cast<double>(y - horizon) / (Photo::H - horizon);
                p.put(x, y, 120 - 40 * t + g, 112 - 35 * t + g, 78 - 25 * t + g);
            }
        }
    // Distant tree line.
    for (int x = 0; x < Photo::W; ++x) {
        const int top = horizon - 6 - static_cast<int>(4 * std::sin(x * 0.07) + 3 * std::sin(x * 0.23));
        for (int y = top; y < horizon; ++y) p.put(x, y, 70 + grain(), 85 + grain(), 60 + grain());
    }
    const double olive[3] = {92, 98, 66}, dark[3] = {40, 42, 34}, rubber[3] = {28, 28, 26};
    if (kind == 1 || kind == 2) {
        // A towed gun: trail legs to the ground, a shield, two wheels and
        // a long barrel (raised steeply for the anti-aircraft gun).
        p.bar(150, 112, 70, 132, 6, dark[0], dark[1], dark[2]);
        p.bar(150, 112, 90, 134, 6, dark[0], dark[1], dark[2]);
        p.rect(140, 84, 196, 114, olive[0], olive[1], olive[2]);
        p.rect(176, 70, 186, 116, olive[0] * 0.9, olive[1] * 0.9, olive[2] * 0.9);
        if (kind == 1)
            p.bar(180, 88, 300, 70, 6, dark[0], dark[1], dark[2]);
        else
            for (int k = 0; k < 2; ++k) p.bar(172 + 10 * k, 86, 238 + 10 * k, 20, 4, dark[0], dark[1], dark[2]);
        for (double cx : {150.0, 196.0}) {
            p.disc(cx, 118, 17, rubber[0], rubber[1], rubber[2]);
            p.disc(cx, 118, 7, olive[0], olive[1], olive[2]);
        }
    } else {
        // A radar vehicle: a cab, a box body and a tilted dish on a mast.
        p.rect(70, 78, 230, 114, olive[0], olive[1], olive[2]);
        p.rect(230, 86, 278, 114, olive[0] * 1.05, olive[1] * 1.05, olive[2] * 1.05);
        p.rect(244, 90, 270, 102, 80, 110, 140);
        p.bar(150, 78, 150, 44, 5, dark[0], dark[1], dark[2]);
        for (int k = -40; k <= 40; ++k) {
            const double t = k / 40.0;
            const double y = 40 - 14 * (1 - t * t) + 6 * t;
            p.bar(150 + 40 * t, y, 150 + 40 * t, y + 9, 3, 200 - 30 * std::fabs(t), 202 - 30 * std::fabs(t), 198);
        }
        for (double cx : {96.0, 136.0, 252.0}) {
            p.disc(cx, 118, 15, rubber[0], rubber[1], rubber[2]);
            p.disc(cx, 118, 6, olive[0], olive[1], olive[2]);
        }
    }
    // Shadow under the unit.
    for (int y = 128; y < 140; ++y)
        for (int x = 60; x < 300; ++x) {
            unsigned char* c = &p.rgb[(y * Photo::W + x) * 3];
            for (int k = 0; k < 3; ++k) c[k] = static_cast<unsigned char>(c[k] * 0.8);
        }
    writeBmp(path, Photo::W, Photo::H, p.rgb);
}

// One photograph for each unit type that has no 3D model, beside the
// models, named after the unit-type id.
void writePhotos(const std::string& weapons, const std::string& folder)
{
    std::ifstream in(weapons, std::ios::binary);
    if (!in) fail("cannot read " + weapons);
    std::string line;
    int written = 0;
    while (std::getline(in, line)) {
        const std::vector<std::string> f = splitCommas(line);
        if (f.size() < 6 || f[0].empty()) continue;
        const int id = std::atoi(f[0].c_str());
        const int kind = photoKind(f[5]);
        if (id <= 0 || id > 9999 || kind == 0) continue;
        char name[32];
        std::snprintf(name, sizeof name, "photo%04d.bmp", id);
        writePhoto(folder + "/" + name, kind, id);
        ++written;
    }
    if (written == 0) fail("no unit type in " + weapons + " is shown by a photograph");
}

void splitTexts(const std::string& source, const std::string& folder)
{
    std::ifstream in(source, std::ios::binary);
    if (!in) fail("cannot read " + source);
    std::string line, name, body;
    auto flush = [&]() {
        if (name.empty()) return;
        while (!body.empty() && (body.back() == '\n' || body.back() == '\r')) body.pop_back();
        std::ofstream o(folder + "/" + name + ".txt", std::ios::binary);
        if (!o) fail("cannot write " + name);
        o << body;
    };
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.rfind("== ", 0) == 0) {
            flush();
            name = line.substr(3);
            body.clear();
        } else if (!name.empty()) {
            body += line + "\r\n";
        }
    }
    flush();
}

}  // namespace

int main(int argc, char** argv)
{
    try {
        std::vector<std::string> args(argv + 1, argv + argc);
        if (args.size() == 2 && args[0] == "models")
            writeModels(args[1]);
        else if (args.size() == 3 && args[0] == "booklist")
            writeBookList(args[1], args[2]);
        else if (args.size() == 3 && args[0] == "photos")
            writePhotos(args[1], args[2]);
        else if (args.size() == 3 && args[0] == "split")
            splitTexts(args[1], args[2]);
        else
            fail("usage: modelgen models|booklist|photos|split ...");
    } catch (const std::exception& e) {
        std::cerr << "modelgen: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
