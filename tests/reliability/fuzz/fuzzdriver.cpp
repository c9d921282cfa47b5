// A stand-in for libFuzzer's main where the compiler has none: replays every file of the corpus
// folders, then feeds mutated copies of them to the target until the time or run budget ends.
// It understands the two libFuzzer options the tests and the campaign script use.
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

using Bytes = std::vector<uint8_t>;

void mutate(Bytes& b, std::mt19937_64& rng, const std::vector<Bytes>& corpus)
{
    auto pick = [&rng](size_t n) { return n == 0 ? size_t(0) : size_t(rng() % n); };
    const int steps = 1 + int(rng() % 4);
    for (int s = 0; s < steps; ++s) {
        switch (rng() % 7) {
        case 0: // flip a bit
            if (!b.empty())
                b[pick(b.size())] ^= uint8_t(1u << (rng() % 8));
            break;
        case 1: // a byte of a kind parsers care about
            if (!b.empty()) {
                static const uint8_t special[] = {0,   '\t', '\n', '\r', ' ',  '0', '9',
                                                  '=', '[',  ']',  0x7f, 0x80, 0xff};
                b[pick(b.size())] = special[rng() % sizeof(special)];
            }
            break;
        case 2: // insert random bytes
            b.insert(b.begin() + long(pick(b.size() + 1)), size_t(1 + rng() % 8), uint8_t(rng()));
            break;
        case 3: // erase a run
            if (!b.empty()) {
                const size_t at = pick(b.size());
                b.erase(b.begin() + long(at),
                        b.begin() + long(at + std::min<size_t>(b.size() - at, 1 + rng() % 16)));
            }
            break;
        case 4: // truncate
            b.resize(pick(b.size() + 1));
            break;
        case 5: // splice another input
            if (!corpus.empty()) {
                const Bytes& o = corpus[pick(corpus.size())];
                if (!o.empty()) {
                    const size_t from = pick(o.size());
                    b.insert(b.begin() + long(pick(b.size() + 1)), o.begin() + long(from), o.end());
                }
            }
            break;
        default: // large numbers where digits were
            if (b.size() >= 4) {
                const size_t at = pick(b.size() - 3);
                const uint32_t v = uint32_t(rng());
                std::memcpy(b.data() + at, &v, 4);
            }
            break;
        }
    }
    if (b.size() > 1 << 20)
        b.resize(1 << 20);
}

} // namespace

int main(int argc, char** argv)
{
    double seconds = 2;
    long long runs = -1;
    std::vector<Bytes> corpus;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a.rfind("-max_total_time=", 0) == 0)
            seconds = std::atof(a.c_str() + 16);
        else if (a.rfind("-runs=", 0) == 0)
            runs = std::atoll(a.c_str() + 6);
        else if (a.rfind("-", 0) == 0)
            continue; // other libFuzzer options mean nothing here
        else if (std::filesystem::is_directory(a)) {
            for (const auto& e : std::filesystem::directory_iterator(a)) {
                std::ifstream in(e.path(), std::ios::binary);
                corpus.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
            }
        }
    }
    for (const Bytes& b : corpus)
        LLVMFuzzerTestOneInput(b.data(), b.size());
    if (corpus.empty())
        corpus.push_back(Bytes{});
    std::mt19937_64 rng(uint64_t(std::chrono::steady_clock::now().time_since_epoch().count()));
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    long long done = 0;
    Bytes b;
    while ((runs < 0 || done < runs) && (runs >= 0 || std::chrono::steady_clock::now() < end)) {
        b = corpus[size_t(rng() % corpus.size())];
        mutate(b, rng, corpus);
        LLVMFuzzerTestOneInput(b.data(), b.size());
        ++done;
    }
    std::printf("Done %lld runs over %zu corpus inputs\n", done + (long long)corpus.size(), corpus.size());
    return 0;
}
