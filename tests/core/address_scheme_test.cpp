// The scheme rule of WEBLINK and SENDEMAIL: the prefix goes before an
// address only when the address names no scheme of its own.

#include "core/actions.h"

#include <gtest/gtest.h>

#include <string>

using namespace palomith;

namespace {

// One address, and whether hasAddressScheme must find a scheme in it.
struct SchemeCase {
    const char* address;
    bool hasScheme;
};

class AddressScheme : public testing::TestWithParam<SchemeCase> {};

TEST_P(AddressScheme, IsRecognised)
{
    const SchemeCase& c = GetParam();
    EXPECT_EQ(hasAddressScheme(c.address), c.hasScheme) << c.address;
    const std::string expected = c.hasScheme ? std::string(c.address) : "http://" + std::string(c.address);
    EXPECT_EQ(withDefaultScheme(c.address, "http://"), expected) << c.address;
}

// Port numbers after a host, single letters before ":" as in drive paths, a leading digit, a
// space, an accented letter and a bare name without ":" all count as no scheme.
INSTANTIATE_TEST_SUITE_P(
    Addresses, AddressScheme,
    testing::Values(SchemeCase{"https://example.org/a", true}, SchemeCase{"HTTP://example.org", true},
                    SchemeCase{"ftp://files.example.org", true}, SchemeCase{"mailto:me@example.org", true},
                    SchemeCase{"svn+ssh://host/repo", true}, SchemeCase{"a.b-c:rest", true},
                    SchemeCase{"https:", true},
                    // No scheme: the prefix goes before them.
                    SchemeCase{"www.example.org", false}, SchemeCase{"example.org/a?b=c:d", false},
                    SchemeCase{"localhost:8080/a", false}, SchemeCase{"www.example.org:80", false},
                    SchemeCase{"C:\\page.htm", false}, SchemeCase{"c:/page.htm", false},
                    SchemeCase{"me@example.org", false}, SchemeCase{"1http://x", false},
                    SchemeCase{"://x", false}, SchemeCase{"https", false}, SchemeCase{"", false},
                    SchemeCase{"WEBLINK example.org", false}, SchemeCase{"ht tp://x", false},
                    SchemeCase{"h\xe9:x", false}));

// The same rule works with "mailto:", and an existing "mailto:" is not doubled.
TEST(withDefaultScheme, MailPrefix)
{
    EXPECT_EQ(withDefaultScheme("me@example.org", "mailto:"), "mailto:me@example.org");
    EXPECT_EQ(withDefaultScheme("mailto:me@example.org", "mailto:"), "mailto:me@example.org");
}

} // namespace
