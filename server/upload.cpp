// The score server's readers: the body of an upload, the claim, the
// verifier's result line (upload.h).
#include "server/upload.h"

#include <cstring>

// Reads untrusted text line by line: replay uploads, claimed scores and the verifier's output.
// upload_check() walks the body once, collects version and data set from the header, and last has
// game_hash() compute the hash by which the stores recognise a duplicate. parse_result() looks for
// the verifier's result among its output lines, with field() moving one position along the line.
// The parsers report failure through their return value, and clean_text() and clean_name() reduce
// strings to printable ASCII. The SHA-256 at the end depends on nothing else here.
static bool replay_value(const std::string &line, const char *key, std::string &out) {
  std::string p = std::string("# replay ") + key + "=";
  if (line.compare(0, p.size(), p) != 0) return false;
  out = line.substr(p.size());
  return true;
}

// %XX back to its byte; a malformed escape is kept as it is written.
static std::string unescape(const std::string &s) {
  std::string o;
  for (size_t i = 0; i < s.size(); i++) {
    auto hex = [](char c) { return c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1; };
    // i + 2 < s.size() asks for two characters after the percent sign, so "%4" at the end stays as
    // written. "1.2%20b" becomes "1.2 b", and the result is not scanned again: "%2541" gives
    // "%41".
    if (s[i] == '%' && i + 2 < s.size() && hex(s[i + 1]) >= 0 && hex(s[i + 2]) >= 0) {
      o += char(hex(s[i + 1]) * 16 + hex(s[i + 2]));
      i += 2;
    } else {
      o += s[i];
    }
  }
  return o;
}

bool upload_check(const std::string &body, size_t maxbytes, upload_info &out, std::string &why) {
  // Cleared first, so a failed check leaves no values from an earlier call; the hash is filled in
  // only when all checks have passed.
  out = upload_info();
  if (body.empty()) { why = "empty body"; return false; }
  if (body.size() > maxbytes) { why = "too large: " + std::to_string(body.size()) + " bytes, at most " + std::to_string(maxbytes); return false; }
  size_t lineno = 0, start = 0;
  bool header_done = false;
  while (start < body.size()) {
    size_t end = body.find('\n', start);
    // The last line may lack its newline; the end of the body then closes it.
    if (end == std::string::npos) end = body.size();
    lineno++;
    // Checked before the line is copied.
    if (end - start > UPLOAD_MAXLINE) { why = "malformed: line " + std::to_string(lineno) + " is longer than " + std::to_string(UPLOAD_MAXLINE) + " bytes"; return false; }
    std::string line = body.substr(start, end - start);
    // Only the one CR before the newline is dropped; a CR elsewhere counts as a control byte and
    // fails below.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    for (unsigned char c : line)
      if (c < 0x20 && c != '\t') { why = "malformed: line " + std::to_string(lineno) + " holds a control byte"; return false; }
    if (!header_done) {
      std::string v;
      if (replay_value(line, "version", v)) {
        // An accepted version is never empty, so a non-empty one here means that the header
        // already gave it.
        if (!out.version.empty()) { why = "malformed: line " + std::to_string(lineno) + ": a second version"; return false; }
        out.version = unescape(v);
        if (out.version.empty() || out.version.size() > 64) { why = "malformed: line " + std::to_string(lineno) + ": a bad version"; return false; }
      } else if (replay_value(line, "data", v)) {
        bool hex = v.size() == 16;
        // Lower case only, so one data set has a single spelling.
        for (char c : v) hex = hex && ((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'));
        if (!hex) { why = "malformed: line " + std::to_string(lineno) + ": the data set's hash is not 16 hex digits"; return false; }
        out.data = v;
      } else if (!line.empty() && line[0] != '#') {
        header_done = true;  // the first event: the header is over
      }
      // Ends the header by line count as well, after this line was handled, so version and data
      // lines further down are not read. The remaining lines still go through the length and
      // control byte checks.
      if (lineno >= UPLOAD_HEADERLINES) header_done = true;
    }
    start = end + 1;
  }
  if (out.version.empty()) { why = "malformed: not a replay file (no '# replay version=' line in its header)"; return false; }
  if (out.data.empty()) { why = "malformed: the header names no data set ('# replay data=')"; return false; }
  // The check on the raw lines cannot see what an escape hides: "%0A" passes there and turns into
  // a newline in unescape(). So the decoded version is tested again, and only 0x20 to 0x7e may
  // stay.
  for (unsigned char c : out.version)
    if (c < 0x20 || c >= 0x7f) { why = "malformed: the version is not plain text"; return false; }
  out.hash = game_hash(body);
  return true;
}

// Hashes what the replay says and not its exact bytes: line ends are made uniform, and empty
// lines, free comments and the end, exit and result lines are left out. Two files that differ only
// in those get the same hash and count as one replay. The other "# replay " lines, version and
// data among them, stay in.
std::string game_hash(const std::string &body) {
  std::string g;
  size_t start = 0;
  while (start < body.size()) {
    size_t end = body.find('\n', start);
    if (end == std::string::npos) end = body.size();
    std::string line = body.substr(start, end - start);
    start = end + 1;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty()) continue;
    if (line[0] == '#') {
      std::string v;
      if (line.compare(0, 9, "# replay ") != 0 || replay_value(line, "end", v) || replay_value(line, "exit", v) ||
          replay_value(line, "result", v))
        continue;
    }
    g += line;
    // Each kept line gets its newline back, so that "ab" then "c" does not hash like "a" then
    // "bc".
    g += '\n';
  }
  return sha256_hex(g);
}

bool parse_claim(const std::string &s, int64_t &out) {
  // Ten digits are enough for 4294967295, the largest unsigned 32-bit value, and cannot overflow
  // v. The range check below then refuses 4294967296, and leading zeros count toward the ten.
  if (s.empty() || s.size() > 10) return false;
  int64_t v = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + (c - '0');
  }
  if (v > 4294967295LL) return false;
  out = v;
  return true;
}

// "key=N " at p: the number, and p past it and its space.
static bool field(const std::string &l, size_t &p, const char *key, int64_t &v) {
  size_t k = strlen(key);
  if (l.compare(p, k, key) != 0 || p + k >= l.size() || l[p + k] != '=') return false;
  p += k + 1;
  size_t digits = 0;
  v = 0;
  while (p < l.size() && l[p] >= '0' && l[p] <= '9') {
    // At most 12 digits, far below what int64_t holds, so v cannot overflow.
    if (++digits > 12) return false;
    v = v * 10 + (l[p++] - '0');
  }
  if (!digits || p >= l.size() || l[p] != ' ') return false;
  p++;
  return true;
}

// Accepts the fields in one fixed order, as in "score=1200 level=3 shots=40 hits=31 ticks=900
// name=A B". ticks may be left out and then keeps its default, but a malformed one fails the line.
// The name comes last because it runs to the end of the line and may hold spaces. r is written
// only on success.
static bool result_line(const std::string &l, verify_result &r) {
  size_t p = 0;
  verify_result t;
  if (!field(l, p, "score", t.score) || !field(l, p, "level", t.level) || !field(l, p, "shots", t.shots) ||
      !field(l, p, "hits", t.hits))
    return false;
  if (l.compare(p, 6, "ticks=") == 0 && !field(l, p, "ticks", t.ticks)) return false;
  if (l.compare(p, 5, "name=") != 0) return false;
  t.name = l.substr(p + 5);
  r = t;
  return true;
}

bool parse_result(const std::string &output, verify_result &out) {
  bool found = false;
  size_t start = 0;
  while (start < output.size()) {
    size_t end = output.find('\n', start);
    if (end == std::string::npos) end = output.size();
    std::string line = output.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    verify_result r;
    // Other output is passed over, and the last line that parses wins over earlier ones.
    if (line.size() < 256 && result_line(line, r)) {
      out = r;
      found = true;
    }
    start = end + 1;
  }
  return found;
}

// Takes the last such line of the body. The key begins with a newline, so it matches only at the
// start of a line and never on the first one.
int64_t replay_end_tick(const std::string &body) {
  const std::string key = "\n# replay end=";
  size_t p = body.rfind(key);
  if (p == std::string::npos) return -1;
  p += key.size();
  int64_t v = 0;
  size_t digits = 0;
  while (p < body.size() && body[p] >= '0' && body[p] <= '9' && digits < 13) v = v * 10 + (body[p++] - '0'), digits++;
  // The loop stops at the 13th digit, which then counts as too long. "end=1200" before a line end
  // gives 1200; "end=", "end=12x" and 13 digits or more give -1.
  return digits && digits < 13 && (p == body.size() || body[p] == '\n' || body[p] == '\r') ? v : -1;
}

std::string clean_text(const std::string &s, size_t max) {
  std::string o;
  for (unsigned char c : s) {
    if (o.size() >= max) break;
    o += (c >= 0x20 && c < 0x7f) ? char(c) : '?';
  }
  return o;
}

// Trims after the cut, so a space that the cut leaves at the end goes too. A name of spaces alone
// comes out empty.
std::string clean_name(const std::string &s) {
  std::string n = clean_text(s, NAME_MAX_CHARS);
  while (!n.empty() && n.back() == ' ') n.pop_back();
  return n;
}

// ---- SHA-256 (FIPS 180-4) ----------------------------------------------------------
static const uint32_t K[64] = {
  0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5, 0xd807aa98, 0x12835b01,
  0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174, 0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc,
  0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da, 0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147,
  0x06ca6351, 0x14292967, 0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
  0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070, 0x19a4c116, 0x1e376c08,
  0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3, 0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208,
  0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2};

// n has to be from 1 to 31; with 0 the left shift would be by 32, which is undefined for a 32-bit
// value.
static uint32_t ror(uint32_t x, int n) { return (x >> n) | (x << (32 - n)); }

// Mixes one 64-byte block into h. The additions are meant to wrap modulo 2^32, which uint32_t
// guarantees.
static void block(uint32_t h[8], const unsigned char *p) {
  uint32_t w[64];
  // The words are big-endian whatever the machine's own order, so they are put together byte by
  // byte.
  for (int i = 0; i < 16; i++) w[i] = uint32_t(p[4 * i]) << 24 | uint32_t(p[4 * i + 1]) << 16 | uint32_t(p[4 * i + 2]) << 8 | p[4 * i + 3];
  for (int i = 16; i < 64; i++) {
    uint32_t s0 = ror(w[i - 15], 7) ^ ror(w[i - 15], 18) ^ (w[i - 15] >> 3);
    uint32_t s1 = ror(w[i - 2], 17) ^ ror(w[i - 2], 19) ^ (w[i - 2] >> 10);
    w[i] = w[i - 16] + s0 + w[i - 7] + s1;
  }
  uint32_t a = h[0], b = h[1], c = h[2], d = h[3], e = h[4], f = h[5], g = h[6], hh = h[7];
  for (int i = 0; i < 64; i++) {
    uint32_t t1 = hh + (ror(e, 6) ^ ror(e, 11) ^ ror(e, 25)) + ((e & f) ^ (~e & g)) + K[i] + w[i];
    uint32_t t2 = (ror(a, 2) ^ ror(a, 13) ^ ror(a, 22)) + ((a & b) ^ (a & c) ^ (b & c));
    hh = g; g = f; f = e; e = d + t1; d = c; c = b; b = a; a = t1 + t2;
  }
  h[0] += a; h[1] += b; h[2] += c; h[3] += d; h[4] += e; h[5] += f; h[6] += g; h[7] += hh;
}

std::string sha256_hex(const std::string &bytes) {
  uint32_t h[8] = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a, 0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};
  const unsigned char *p = reinterpret_cast<const unsigned char *>(bytes.data());
  size_t n = bytes.size(), i = 0;
  for (; i + 64 <= n; i += 64) block(h, p + i);
  unsigned char tail[128] = {0};
  size_t rest = n - i;
  memcpy(tail, p + i, rest);
  tail[rest] = 0x80;
  // The padding needs a 0x80 byte and 8 bytes of length. A rest of 55 just fills one block (55 + 1
  // + 8 = 64); from 56 on a second one is needed.
  size_t len = rest + 1 + 8 <= 64 ? 64 : 128;
  uint64_t bits = uint64_t(n) * 8;
  // The length in bits goes into the last 8 bytes, highest byte first; the bytes between stay zero
  // from the initialisation.
  for (int k = 0; k < 8; k++) tail[len - 1 - k] = uint8_t(bits >> (8 * k));
  block(h, tail);
  if (len == 128) block(h, tail + 64);
  static const char *hx = "0123456789abcdef";
  std::string o;
  for (uint32_t v : h)
    for (int k = 28; k >= 0; k -= 4) o += hx[(v >> k) & 15];
  return o;
}
