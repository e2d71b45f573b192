// SPDX-License-Identifier: GPL-2.0-or-later
// Writes the seed corpora of the fuzz targets: small fixtures made here, and
// levels of the Freedoom IWAD cut down to the lumps the readers use.
//   make_seeds CORPUS_DIR [FREEDOOM_WAD]
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// Writes the low byte first, the byte order of WAD files, and keeps only the low 16 bits. So -100
// becomes 9C FF, and 65535 gives the same two bytes as -1.
void PutShort(Bytes &b, int v)
{
    b.push_back(static_cast<uint8_t>(v & 0xFF));
    b.push_back(static_cast<uint8_t>((v >> 8) & 0xFF));
}

// Four bytes, low byte first. The wide parameter takes sizes and offsets without a narrowing cast,
// and a negative value comes out in two's complement: -4 is written as FC FF FF FF.
void PutLong(Bytes &b, int64_t v)
{
    for (int i = 0; i < 4; ++i)
        b.push_back(static_cast<uint8_t>((v >> (8 * i)) & 0xFF));
}

struct Lump {
    std::string name;
    Bytes data;
    // Replaces only the number in the directory entry; Wad still writes the data whole. As -1
    // means "not stated", a fixture can't state a size of -1.
    int64_t size = -1;     // stated size when not -1
    int64_t offset = -1;   // stated offset when not -1
};

// Header, lump data, then the directory.
Bytes Wad(const std::vector<Lump> &lumps, const char *id = "IWAD")
{
    Bytes b(id, id + 4);
    PutLong(b, static_cast<int64_t>(lumps.size()));
    // Holds the place of the directory offset, bytes 8 to 11, which isn't known until the lump
    // data is written.
    PutLong(b, 0);
    std::vector<int64_t> offsets;
    for (const Lump &l : lumps) {
        // Taken before the data is added, so a lump without data gets the offset at which the next
        // one starts: in Room both the marker and THINGS are at 12.
        offsets.push_back(static_cast<int64_t>(b.size()));
        b.insert(b.end(), l.data.begin(), l.data.end());
    }
    int64_t directory = static_cast<int64_t>(b.size());
    // Fills the place kept in the header. For Room the data is 20 + 56 + 120 + 16 + 26 = 238
    // bytes, so the directory starts at 12 + 238 = 250.
    for (int i = 0; i < 4; ++i)
        b[8 + i] = static_cast<uint8_t>((directory >> (8 * i)) & 0xFF);
    for (size_t i = 0; i < lumps.size(); ++i) {
        const Lump &l = lumps[i];
        PutLong(b, l.offset != -1 ? l.offset : offsets[i]);
        PutLong(b, l.size != -1 ? l.size : static_cast<int64_t>(l.data.size()));
        // A name takes exactly eight bytes: shorter ones are filled up with zeros, longer ones are
        // cut, and one of eight letters has no terminator.
        for (size_t c = 0; c < 8; ++c)
            b.push_back(c < l.name.size() ? static_cast<uint8_t>(l.name[c]) : 0);
    }
    return b;
}

Bytes Vertexes(const std::vector<std::pair<int, int>> &v)
{
    Bytes b;
    for (auto [x, y] : v) {
        PutShort(b, x);
        PutShort(b, y);
    }
    return b;
}

// A linedef is 14 bytes: two vertex numbers and five more shorts. The last short is the left
// sidedef, and 0xFFFF there means none, so each line is one-sided.
Bytes Linedefs(const std::vector<std::pair<int, int>> &l)
{
    Bytes b;
    for (auto [s, e] : l) {
        PutShort(b, s);
        PutShort(b, e);
        for (int i = 0; i < 5; ++i)
            PutShort(b, i == 4 ? 0xFFFF : 0);
    }
    return b;
}

// Each row is one 10-byte record and must hold five values in the order x, y, angle, type, flags.
// The length of a row isn't checked.
Bytes Things(const std::vector<std::vector<int>> &t)
{
    Bytes b;
    for (const auto &thing : t)
        for (int v : thing)
            PutShort(b, v);
    return b;
}

// A square of 200 by 200 units with a player 1 start and an imp, its corners joined in a ring by
// four linedefs. The order of the lumps matters to main, which damages them by index: 2 is
// LINEDEFS and 4 is VERTEXES.
std::vector<Lump> Room(const std::string &marker)
{
    return {{marker, {}},
            {"THINGS", Things({{0, 0, 90, 1, 7}, {50, -50, 270, 3001, 7}})},
            {"LINEDEFS", Linedefs({{0, 1}, {1, 2}, {2, 3}, {3, 0}})},
            {"SIDEDEFS", Bytes(120, 0)},
            {"VERTEXES", Vertexes({{-100, -100}, {100, -100}, {100, 100}, {-100, 100}})},
            {"SECTORS", Bytes(26, 0)}};
}

std::string ThingText(const std::vector<std::vector<int>> &things, const char *newline = "\r\n")
{
    std::string text = std::string("VNH - THINGS") + newline + std::to_string(things.size()) + newline;
    char line[80];
    for (const auto &t : things) {
        // Five is a least width, so -32768 makes its column one wider. Five ints of at most 11
        // characters, four spaces and the terminator take 60 bytes, which fits the 80.
        snprintf(line, sizeof line, "%5d %5d %5d %5d %5d", t[0], t[1], t[2], t[3], t[4]);
        text += line;
        text += newline;
    }
    return text + "END" + newline;
}

// The corpus directory, which main must set before the first Write.
std::string folder;

void Write(const std::string &target, const std::string &name, const Bytes &bytes)
{
    std::string dir = folder + "/" + target;
    // Fails without effect when an earlier Write has made the directory. It makes one level only,
    // which is why main makes the corpus directory itself first.
    mkdir(dir.c_str(), 0755);
    std::ofstream out(dir + "/" + name, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char *>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

void Write(const std::string &target, const std::string &name, const std::string &text)
{
    Write(target, name, Bytes(text.begin(), text.end()));
}

// grix's inputs serve its check as well.
void WriteGrix(const std::string &name, const Bytes &bytes)
{
    Write("grix", name, bytes);
    Write("check", name, bytes);
}

// grix input: the length of the thing file (16 bits), the thing file, the WAD.
Bytes GrixInput(const std::string &things, const Bytes &wad)
{
    Bytes b;
    // The length tells the reader where the thing file ends and the WAD begins, so the text has to
    // stay below 65536 bytes for the two to be told apart.
    PutShort(b, static_cast<int>(things.size()));
    b.insert(b.end(), things.begin(), things.end());
    b.insert(b.end(), wad.begin(), wad.end());
    return b;
}

// The inverse of PutLong, sign included: FC FF FF FF gives -4. The bytes are widened to unsigned
// first, as shifting a high byte by 24 would overflow an int. The caller must see that four bytes
// follow at this position.
int32_t Long(const Bytes &b, size_t at)
{
    return static_cast<int32_t>(uint32_t{b[at]} | uint32_t{b[at + 1]} << 8 | uint32_t{b[at + 2]} << 16 |
                                uint32_t{b[at + 3]} << 24);
}

// A level of the IWAD with the data of THINGS, LINEDEFS and VERTEXES only;
// the other level lumps keep their names with no data.
bool CutLevel(const Bytes &iwad, const std::string &marker, Bytes &wad,
              std::vector<std::vector<int>> &things)
{
    int32_t count = Long(iwad, 4), directory = Long(iwad, 8);
    for (int32_t i = 0; i < count; ++i) {
        size_t at = static_cast<size_t>(directory) + 16 * static_cast<size_t>(i);
        // The limit of 8 is needed because a name of eight letters has no zero after it in the
        // directory.
        if (std::string(reinterpret_cast<const char *>(&iwad[at + 8]), strnlen(reinterpret_cast<const char *>(&iwad[at + 8]), 8)) != marker)
            continue;
        std::vector<Lump> lumps = {{marker, {}}};
        // A Doom level has ten lumps after its marker, THINGS to BLOCKMAP. The test against the
        // count ends the loop early for a level at the end of the directory.
        for (int32_t j = i + 1; j < count && j <= i + 10; ++j) {
            size_t e = static_cast<size_t>(directory) + 16 * static_cast<size_t>(j);
            std::string name(reinterpret_cast<const char *>(&iwad[e + 8]),
                             strnlen(reinterpret_cast<const char *>(&iwad[e + 8]), 8));
            Bytes data;
            if (name == "THINGS" || name == "LINEDEFS" || name == "VERTEXES") {
                auto begin = iwad.begin() + Long(iwad, e);
                data.assign(begin, begin + Long(iwad, e + 4));
            }
            if (name == "THINGS")
                for (size_t t = 0; t + 10 <= data.size(); t += 10) {
                    std::vector<int> thing;
                    // The cast to 16 bits brings the sign back: 9C FF is first 65436, then -100.
                    // The five values are in the order ThingText prints them.
                    for (int f = 0; f < 5; ++f)
                        thing.push_back(static_cast<int16_t>(data[t + 2 * f] | data[t + 2 * f + 1] << 8));
                    things.push_back(thing);
                }
            lumps.push_back({name, data});
        }
        // Reached for the first marker of that name only. The WAD is replaced but the things are
        // appended, so the caller passes an empty list.
        wad = Wad(lumps);
        return true;
    }
    return false;
}

}  // namespace

int main(int argc, char **argv)
{
    if (argc < 2) {
        fprintf(stderr, "usage: %s CORPUS_DIR [FREEDOOM_WAD]\n", argv[0]);
        return 2;
    }
    folder = argv[1];
    mkdir(folder.c_str(), 0755);

    // WAD directory and level loader.
    Write("wad", "room", Wad(Room("E1M1")));
    Write("wad", "room-e3m9", Wad(Room("E3M9")));
    std::vector<Lump> swapped = Room("E1M1");
    // Puts VERTEXES ahead of LINEDEFS in both the data and the directory.
    std::swap(swapped[2], swapped[4]);
    Write("wad", "vertexes-first", Wad(swapped));
    // E1M1 has an empty THINGS and no geometry of its own; the next LINEDEFS and VERTEXES in the
    // directory come after the E1M2 marker.
    std::vector<Lump> borrowed = {{"E1M1", {}}, {"THINGS", {}}};
    for (const Lump &l : Room("E1M2"))
        borrowed.push_back(l);
    Write("wad", "geometry-of-next-level", Wad(borrowed));
    std::vector<Lump> wild = Room("E1M1");
    // Only vertices 0 to 2 exist below, so 7, 32768 and 65535 name missing ones. The last two are
    // negative when read as signed 16-bit numbers.
    wild[2].data = Linedefs({{0, 1}, {1, 7}, {65535, 0}, {32768, 2}});
    wild[4].data = Vertexes({{-32768, 32767}, {32767, -32768}, {-1, 0}});
    Write("wad", "missing-vertices-and-extremes", Wad(wild));
    std::vector<Lump> damaged = Room("E1M1");
    damaged[4].size = -4;
    Write("wad", "negative-size", Wad(damaged));
    damaged = Room("E1M1");
    // Within 15 of the largest signed 32-bit number, so adding the lump's 56 bytes doesn't fit 32
    // signed bits.
    damaged[2].offset = 0x7FFFFFF0;
    Write("wad", "offset-past-end", Wad(damaged));
    damaged = Room("E1M1");
    damaged[4].size = 0x7FFFFFFF;
    Write("wad", "huge-size", Wad(damaged));
    Bytes cut = Wad(Room("E1M1"));
    // The last five bytes belong to the name in the last entry, which is left as "SEC", while the
    // header still counts six entries.
    cut.resize(cut.size() - 5);
    Write("wad", "cut-directory", cut);
    Bytes past = Wad(Room("E1M1"));
    // Byte 11 is the highest byte of the directory offset: 250 becomes 0x400000FA.
    past[11] = 0x40;
    Write("wad", "directory-past-end", past);
    Bytes many = Wad(Room("E1M1"));
    // Byte 7 is the highest byte of the lump count: 6 becomes 0x7F000006, and 16 bytes for each
    // entry no longer fit 32 bits.
    many[7] = 0x7F;
    Write("wad", "huge-count", many);
    Write("wad", "patch-wad", Wad(Room("E1M1"), "PWAD"));
    // A count of zero with the directory at 12, which is just the end of the file.
    Write("wad", "header-only", Bytes{'I', 'W', 'A', 'D', 0, 0, 0, 0, 12, 0, 0, 0});

    // Thing extract file reader.
    const std::vector<std::vector<int>> few = {
        {0, 0, 90, 3001, 7}, {-9999, 32767, 0, 1, 0}, {-32768, -10000, 315, -1, 65535 - 65536}};
    Write("things", "few-crlf", ThingText(few));
    Write("things", "few-lf", ThingText(few, "\n"));
    Write("things", "one", ThingText({{100, 200, 45, 2001, 7}}));
    Write("things", "control-z", ThingText({{1, 2, 3, 4, 5}}) + "\x1A" "trailing");
    // The count promises two things, but the first line has two of the five numbers and the second
    // only a tab.
    Write("things", "short-line", std::string("VNH - THINGS\n2\n    5    6\n\t\nEND\n"));
    Write("things", "long-line",
          std::string("VNH - THINGS\n1\n") + std::string(600, '7') + "\nEND\n");
    Write("things", "count-with-text", std::string("VNH - THINGS\n 2 things\n1 2 3 4 5\n"
                                                   "    1     2     3     4     5 extra\nEND\nmore"));

    // Editor: the first byte chooses the fixture level, then one byte per key
    // (see fuzz_editor.cpp for the key table).
    const uint8_t up = 0, down = 1, left = 2, right = 3, ins = 4, del = 5, quit = 6, yes = 7,
                  angle = 8, type = 9, speed = 10, exitKey = 11, zoomOut = 12, zoomIn = 13;
    Write("editor", "insert-and-exit", Bytes{0, ins, exitKey});
    Write("editor", "walk-insert-delete",
          Bytes{0, right, ins, left, left, ins, del, up, ins, speed, down, ins, del, del, exitKey});
    Write("editor", "zoom-and-scroll-to-the-edge",
          Bytes{2, zoomOut, zoomOut, zoomOut, right, right, right, right, right, right, up, up, up,
                up, zoomIn, zoomIn, ins, exitKey});
    // The digits go in as character codes, 48 to 57, so they can't be taken for one of the key
    // codes 0 to 13.
    Write("editor", "picker-then-insert", Bytes{1, type, '2', '1', ins, type, '5', '3', '0', '0', '4',
                                               right, ins, angle, angle, right, ins, exitKey});
    Write("editor", "quit-prompt", Bytes{0, ins, quit, right, quit, yes});
    Write("editor", "delete-all-then-insert", Bytes{0, del, del, del, del, ins, exitKey});
    // Out to scale 40, then to the ends of the 16-bit range in all four
    // directions, inserting at each corner.
    Bytes ends = {2};
    // Gives 30 steps out, 90 right, 90 up, an insert, 90 left, 90 down and another insert: 392
    // keys, and 394 bytes with the level byte and the exit key.
    for (uint8_t key : {zoomOut, right, up, ins, left, down, ins})
        ends.insert(ends.end(), key == zoomOut ? 30 : key == ins ? 1 : 90, key);
    ends.push_back(exitKey);
    Write("editor", "scroll-to-the-ends-of-16-bits", ends);

    // grix and its check: thing file and source WAD, the same seeds for both.
    WriteGrix("room", GrixInput(ThingText(few), Wad(Room("E1M1"))));
    std::vector<Lump> twoLevels = Room("E1M1");
    for (const Lump &l : Room("E1M2"))
        twoLevels.push_back(l);
    WriteGrix("two-levels", GrixInput(ThingText({{5, 5, 0, 1, 7}}), Wad(twoLevels)));

    if (argc > 2) {
        std::ifstream in(argv[2], std::ios::binary);
        // The extra parentheses keep this from being read as the declaration of a function. A file
        // that can't be opened gives no bytes and is reported below as having no level.
        Bytes iwad((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        for (const char *marker : {"E1M1", "E2M8"}) {
            Bytes wad;
            std::vector<std::vector<int>> things;
            // The size is tested first because CutLevel reads the header, bytes 4 to 11, without a
            // test of its own.
            if (iwad.size() < 12 || !CutLevel(iwad, marker, wad, things)) {
                fprintf(stderr, "%s: no level %s\n", argv[2], marker);
                return 1;
            }
            std::string name = std::string("freedoom-") + marker;
            Write("wad", name, wad);
            Write("things", name, ThingText(things));
            if (std::string(marker) == "E2M8")
                WriteGrix(name, GrixInput(ThingText(things), wad));
        }
    }
    return 0;
}
