#pragma once
// A local stand-in for the Ministry of Finance page that shows a NIP's VAT status, served
// over plain HTTP on 127.0.0.1 (a port the system picks) for the browser tests.
//
// The page (tests/data/portal/portal.html) behaves as the real one did:
//   - a form with the identifier type "NIP", the NIP field "b-7" (tab index 100) and the
//     button "Sprawdź" "b-8" (tab index 100);
//   - a press with a well-formed number (ten digits, valid check digit) sets "b-8" to tab
//     index -1, adds the button "Wyczyść" "b-9" (tab index 100), the verdict caption
//     "caption2_b-3" (empty) and the date line "b-b" (empty); captionDelayMs later the
//     caption holds the verdict and "b-b" "Data sprawdzenia: DD-MM-YYYY";
//   - a press while a result is shown does nothing;
//   - "Wyczyść" removes "b-9", the caption, the date line and the indicator, empties the
//     field and sets "b-8" back to 100;
//   - a press with a malformed number (not ten digits, wrong check digit, or a weighted
//     sum whose remainder is 10) adds "indicator_b-7" with the title kIndicatorTitle and
//     no result.
// The verdict comes from the page's register (the NIP lists below); any other
// well-formed number is not registered.
//
// Settings go into the page when it is served, so a change applies from the next load.
//
// Example:
//     PortalServer portal;                      // defaults: a well-behaved page
//     browser->Navigate(portal.pageUrl(), navNoHistory);
//     PortalSettings slow;
//     slow.captionDelayMs = 2000;
//     portal.setSettings(slow);                 // the next load answers slowly

#include <QString>
#include <QStringList>

#include <array>
#include <memory>

class LoopbackServer;

struct PortalSettings {
    int captionDelayMs = 200;  // from the press to the verdict in the caption
    bool noAnswer = false;     // the caption and the date line stay empty for good
    bool dropNumber = false;   // a press empties the field and shows no result
    // Ids left off the page: "b-7", "b-8", "b-9", "indicator_b-7", "caption2_b-3", "b-b".
    // The elements are still shown, without their ids.
    QStringList missingIds;
    QString caption;           // non-empty: shown in place of every verdict (kCaption50)
    QString checkDate;         // the date in the date line, "DD-MM-YYYY"; empty: today
    int loadDelayMs = 0;       // the server waits this long before it sends the page
};

class PortalServer {
public:
    // Starts serving at once.
    explicit PortalServer(const PortalSettings& settings = PortalSettings());
    ~PortalServer();
    PortalServer(const PortalServer&) = delete;
    PortalServer& operator=(const PortalServer&) = delete;

    // The page's address: http://127.0.0.1:<port>/web/wp/pp/sprawdzanie-statusu-podmiotu-w-vat
    QString pageUrl() const;
    // Another address on this server; every path but the page's answers 404.
    QString url(const QString& path) const;

    PortalSettings settings() const;
    void setSettings(const PortalSettings& settings);

    // How many times the page has been requested.
    int pageLoads() const;

    static const QString kPagePath;

    // The verdict texts in the caption.
    static const QString kVerdictCzynny;     // "... jest zarejestrowany jako podatnik VAT czynny. ..."
    static const QString kVerdictNie;        // "... nie jest zarejestrowany jako podatnik VAT"
    static const QString kVerdictZwolniony;  // "... jest zarejestrowany jako podatnik VAT zwolniony"
    static const QString kIndicatorTitle;    // "Niepoprawny Numer Identyfikacji Podatkowej"
    // A caption of exactly 50 characters, too short to be taken as a verdict.
    static const QString kCaption50;

    // The page's register; every number here has a valid check digit.
    static constexpr std::array<const char*, 3> kNipsCzynny{"5260001252", "5210007301", "1234563218"};
    static constexpr std::array<const char*, 3> kNipsZwolniony{"9510002008", "9510002014", "5830004567"};
    // Listed as not registered; so is every well-formed number not in the register,
    // such as "1111111111".
    static constexpr std::array<const char*, 2> kNipsNie{"8570001118", "8570001124"};
    // Malformed numbers: a wrong check digit; a weighted sum whose remainder is 10.
    static constexpr const char* kNipBadCheckDigit = "1234563219";
    static constexpr const char* kNipRemainder10 = "0200000000";

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};
