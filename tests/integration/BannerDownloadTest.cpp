// What becomes of a banner image when its server behaves, and when it does not.
#include "tests/integration/DownloadFixture.h"

namespace tavlo::test {
namespace {

using std::chrono::milliseconds;

const std::string kBody = BadServer::kBody;
constexpr std::nullopt_t kNone = std::nullopt;

// The one limit that is near ends the download; each of these fails however slow the machine is.
struct SlowBehaviour {
  Behaviour behaviour;
  DownloadLimits limits;
};

TEST_F(BannerDownloads, OfGoodServersGiveTheirExactBytes) {
  expectAll({{"Length", "/length", kBody},
             {"Chunked", "/chunked", kBody},
             {"CloseDelimited", "/close", kBody},
             {"HTTP10", "/http10", kBody},
             {"Empty", "/empty", ""},
             {"EmptyChunked", "/emptychunked", ""},
             {"NoContent", "/nocontent", ""},
             {"OneBytePerWrite", "/onebyone", kBody},
             {"InterimHead", "/hints", kBody},
             {"ExactlyTheLimit", "/limit", std::string(1U << 20U, 'x')},
             {"HostName", "http://localhost:{http}/length", kBody},
             {"LetterCase", "HTTP://127.0.0.1:{http}/length", kBody},
             {"Fragment", "/length#part", kBody},
             {"User", "http://user:secret@127.0.0.1:{http}/length", kBody}});
}

TEST_F(BannerDownloads, ReachIPv6) {
  if (!server_.hasIPv6()) GTEST_SKIP() << "this machine has no IPv6 on loopback";

  expect({"IPv6", "http://[::1]:{ipv6}/length", kBody});
}

TEST_F(BannerDownloads, AreStoredCompressedAsTheyCome) {
  const std::string compressed(
      "\x1F\x8B\x08\0\0\0\0\0\x02\x03K\xADHL.aH\xAA,I-\xE6\xE5\xFA\x0F\0$\xDC\xB1"
      "0\x0E\0\0\0",
      34);

  expectAll({{"Compressed", "/compressed", compressed}, {"Bomb", "/bomb", server_.bomb()}});
}

TEST_F(BannerDownloads, OfSlowServersEndByTheirLimit) {
  const auto stall = [](DownloadLimits limits) { return limits.stall = milliseconds(300), limits; }(kLimits);
  const auto total = [](DownloadLimits limits) { return limits.total = milliseconds(700), limits; }(kLimits);
  const auto connect = [](DownloadLimits limits) { return limits.connect = milliseconds(300), limits; }(kLimits);
  const std::vector<SlowBehaviour> behaviours{
      {{"NeverAnswers", "/never", kNone}, stall},
      {{"StallsAtHalf", "/stall", kNone}, stall},
      {{"NeverAnswersInTotal", "/never", kNone}, total},
      {{"SlowHeadLine", "/slowhead", kNone}, total},
      {{"SlowHeadLines", "/slowfields", kNone}, total},
      {{"SlowBody", "/slowbody", kNone}, total},
      {{"HandshakeStalls", "https://127.0.0.1:{silent}/", kNone}, connect},
      {{"TLSToAPlainServer", "https://127.0.0.1:{http}/length", kNone}, connect},
      {{"HandshakeStallsInTotal", "https://127.0.0.1:{silent}/", kNone}, total},
  };

  for (const SlowBehaviour& slow : behaviours) {
    usePlatform(slow.limits);
    expect(slow.behaviour);
  }
}

TEST_F(BannerDownloads, ThatAreCutShortAreNone) {
  expectAll({{"NoAnswer", "/nothing", kNone},
             {"EndsBeforeItsLength", "/short", kNone},
             {"ResetAtHalf", "/reset", kNone},
             {"ChunksWithoutAnEnd", "/unended", kNone},
             {"ChunkCut", "/cutchunk", kNone},
             {"HeadCut", "/cuthead", kNone},
             {"StatusLineCut", "/cutstatus", kNone},
             {"OnlyAnInterimHead", "/onlyinterim", kNone},
             {"SwitchingProtocols", "/switching", kNone}});
}

TEST_F(BannerDownloads, OfLyingServersAreTheAnnouncedBytesOrNone) {
  expectAll({{"LongerThanItsLength", "/longer", "exact"},
             {"TwoLengths", "/twolengths", kNone},
             {"TheSameLengthTwice", "/samelengths", kBody},
             {"NegativeLength", "/negative", kNone},
             {"LengthOf2To64", "/overflow", kNone},
             {"LengthWithASign", "/plus", kNone},
             {"LengthWithLetters", "/letters", kNone},
             {"ChunkOf2To63", "/hugechunk", kNone},
             {"ChunkSizeOfLetters", "/badchunk", kNone},
             {"ChunkedAndALength", "/both", "exact"},
             {"CompressedTransfer", "/gzipchunked", kNone}});
}

TEST_F(BannerDownloads, ThatRedirectEndWhereTheyLead) {
  expectAll({{"ToItself", "/self", kNone},
             {"BackAndForth", "/a", kNone},
             {"ChainOfFive", "/chain/5", kBody},
             {"ChainOfSix", "/chain/6", kNone},
             {"Relative", "/relative", kBody},
             {"RelativeUpwards", "/upwards/a/b", kBody},
             {"WithAQueryOnly", "/queryonly", kBody},
             {"ToTheSameSchemeElsewhere", "/elsewhere", kBody},
             {"ToWhatIsNoURL", "/tonourl", kNone},
             {"NoTarget", "/notarget", kBody},
             {"EmptyTarget", "/emptytarget", kBody},
             {"TargetOf1MiB", "/hugetarget", kNone},
             {"ToAFile", "/tofile", kNone},
             {"ToAnotherScheme", "/toftp", kNone},
             {"ToAPortThatRefuses", "/torefused", kNone},
             {"ToTLS", "/tosecure", kBody},
             {"WithAnEndlessBody", "/redirectflood", kBody},
             {"WithEndlessChunks", "/redirectchunks", kNone}});
}

TEST_F(BannerDownloads, DependOnTheStatus) {
  for (const char* const data : {"200", "201", "203", "206", "301", "302", "303", "307", "308", "399"}) {
    expect({data, std::string("/status/") + data, kBody});
  }
  for (const char* const none : {"400", "401", "403", "404", "407", "410", "416", "429", "500", "503", "599"}) {
    expect({none, std::string("/status/") + none, kNone});
  }
  expectAll({{"RefusedUser", "http://user:secret@127.0.0.1:{http}/status/401", kNone},
             {"RefusedUserWhoIsAskedAgain", "http://user:secret@127.0.0.1:{http}/askbasic", kNone},
             {"RefusedUserWhoIsAskedOtherwise", "http://user:secret@127.0.0.1:{http}/askdigest", kNone},
             {"NotModified", "/status/304", ""},
             {"Below100", "/status/099", kNone},
             {"NoNumber", "/status/abc", kNone},
             {"FourDigits", "/status/2000", kNone}});
}

TEST_F(BannerDownloads, OfNoServerOrNoHTTPAreNone) {
  expectAll({{"NoHTTP", "/nohttp", kNone},
             {"NulInTheHead", "/nulinhead", kNone},
             {"Refused", "http://127.0.0.1:{refused}/", kNone},
             {"GoneSinceItsNameWasFound", "http://localhost:{refused}/", kNone},
             {"UnknownHost", "http://no-such-host.invalid/", kNone},
             {"PortBeyondTheLast", "http://127.0.0.1:65536/", kNone},
             {"HTTPToATLSServer", "http://127.0.0.1:{good}/length", kNone},
             {"NoURL", "http://127.0.0.1/a b", kNone},
             {"Empty", "", kNone}});
}

TEST_F(BannerDownloads, OverTLSNeedACertificateThatHolds) {
  expectAll({{"Good", "https://127.0.0.1:{good}/length", kBody},
             {"GoodByName", "https://localhost:{good}/chunked", kBody},
             {"GoodCloseDelimited", "https://localhost:{good}/close", kBody},
             {"SelfSigned", "https://localhost:{selfsigned}/length", kNone},
             {"UnknownIssuer", "https://localhost:{unknown}/length", kNone},
             {"Expired", "https://localhost:{expired}/length", kNone},
             {"NotYetValid", "https://localhost:{notyet}/length", kNone},
             {"OfAnotherName", "https://localhost:{elsewhere}/length", kNone},
             {"GarbageForAHandshake", "https://localhost:{garbage}/", kNone},
             {"CutWithoutCloseNotify", "https://localhost:{cut}/close", kNone},
             {"CutBehindARedirect", "https://localhost:{good}/tocut", kNone},
             {"CutAfterItsLength", "https://localhost:{cut}/longer", "exact"},
             {"CutBeforeItsLength", "https://localhost:{cut}/short", kNone}});
}

TEST_F(BannerDownloads, OfHugeAnswersAreNoneAndTakeNoMoreMemoryThanTheLimit) {
  const std::vector<Behaviour> behaviours{
      {"OneByteOverTheLimit", "/over", kNone},  {"OneByteOverTheLimitUnannounced", "/overclose", kNone},
      {"LengthOf10TiB", "/terabytes", kNone},   {"EndlessHeadLines", "/fields", kNone},
      {"EndlessHeadLine", "/longfield", kNone}, {"EndlessInterimHeads", "/interim", kNone},
      {"EndlessTrailers", "/trailers", kNone},  {"HeadOf100000Lines", "/manyfields", kNone},
      {"HeadLineOf64MiB", "/hugefield", kNone}};
  // A limit that is no power of 2, and so large that doubling up to it would be seen.
  for (const std::size_t body : {std::size_t{1} << 20U, std::size_t{24} << 20U}) {
    // The allocator keeps memory for each thread that has had some.
    usePlatform([&](DownloadLimits limits) { return limits.workers = 1, limits.body = body, limits; }(kLimits));
    expect({"ThatMemoryIsUsedOnce", "/limit", std::string(1U << 20U, 'x')});

    forgetPeak();
    const std::size_t before = peak();
    if (body == kLimits.body) expectAll(behaviours);
    expectAll({{"EndlessBody", "/endless", kNone}, {"EndlessChunks", "/endlesschunks", kNone}});
    const std::size_t after = peak();  // may be less than before, when the kernel took pages back

    RecordProperty("before" + std::to_string(body), std::to_string(before));
    RecordProperty("after" + std::to_string(body), std::to_string(after));
#ifndef TAVLO_SANITIZED  // sanitizers take memory of their own
    EXPECT_LT(after, before + body + (4U << 20U));
#endif
  }
}

TEST_F(BannerDownloads, LeaveTheConnectionsThatAreKeptToTheirPlatform) {
  TavloUtility::cachedBannerImage(server_.url("/length"));
  TavloUtility::cachedBannerImage(server_.url("https://127.0.0.1:{good}/length"));
  EXPECT_EQ(logger_->takeAfter(2).size(), 5U);
  const Usage kept;

  platform::install(nullptr);

  EXPECT_GT(kept.descriptors, before_.descriptors);
  EXPECT_EQ(usageOnceItIs(before_), before_);
}

}  // namespace
}  // namespace tavlo::test
