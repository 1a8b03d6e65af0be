// The encoding of an input that names none: UTF-8 when its start is, else
// the code page its start reads best in, from exports in the languages of
// Europe, each written in every code page that can write it (made from UTF-8
// with the host's conversion: iconv on Linux). What is found must read the
// text as it was written; where two code pages read it alike, either will do.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "hostsim/encodings.hpp"
#include "input/code_page_guess.hpp"
#include "input/encoding_detection.hpp"

namespace eurox {
namespace {

// The literals are read as UTF-8 throughout, so the compiler has to keep them as UTF-8 bytes.
// Order matters in the table built from this type: two later tests take the Czech text as
// kExports[0], so a new language belongs after it.
struct language_text {
  // Only used in failure messages, to tell which text failed.
  const char* language;
  // Both the source of the encoded bytes and the text that the decoded result is compared with. It
  // is passed on as a string_view, so it ends at its first NUL.
  const char* utf8;
};

// A few records of a bank export in each language, with its letters.
constexpr language_text kExports[] = {
    {"Czech",
     "Datum;Popis transakce;Částka;Zůstatek\n"
     "02.01.2024;Nájem za leden, byt č. 3;-15.800,00;43.243,32\n"
     "05.01.2024;Příchozí platba – mzda prosinec;42.000,00;85.243,32\n"
     "15.01.2024;Platba kartou, Pekárna U Černého koně;-84,50;85.158,82\n"
     "17.01.2024;Výběr z bankomatu, Žďár nad Sázavou;-2.000,00;83.158,82\n"
     "20.01.2024;Poplatek za vedení účtu;-99,00;83.059,82\n"},
    {"Slovak",
     "Dátum;Popis;Suma;Zostatok\n"
     "02.01.2024;Nájomné za január, byt č. 3;-550,00;1.243,32\n"
     "05.01.2024;Prijatá platba – mzda za december;1.900,00;3.143,32\n"
     "15.01.2024;Platba kartou, Pekáreň u Ďuriša;-4,50;3.138,82\n"
     "17.01.2024;Výber z bankomatu, Žilina;-200,00;2.938,82\n"},
    {"Polish",
     "Data operacji;Opis;Kwota;Saldo\n"
     "02.01.2024;Czynsz za styczeń, mieszkanie nr 3;-2.150,00;5.243,32\n"
     "05.01.2024;Przelew przychodzący – wynagrodzenie;6.800,00;12.043,32\n"
     "15.01.2024;Płatność kartą, Piekarnia „Źródło”, Łódź;-14,50;12.028,82\n"
     "17.01.2024;Wypłata z bankomatu, Gdańsk Śródmieście;-200,00;11.828,82\n"},
    {"Hungarian",
     "Dátum;Közlemény;Összeg;Egyenleg\n"
     "2024.01.02;Lakbér január, 3. lakás;-185.000;1.243.320\n"
     "2024.01.05;Bejövő utalás – munkabér;620.000;1.863.320\n"
     "2024.01.15;Kártyás fizetés, Pékség, Győr;-1.450;1.861.870\n"
     "2024.01.17;Készpénzfelvétel, Szőlő utca;-20.000;1.841.870\n"},
    {"Croatian",
     "Datum;Opis;Iznos;Stanje\n"
     "02.01.2024;Najamnina za siječanj, stan br. 3;-450,00;1.243,32\n"
     "05.01.2024;Uplata plaće – prosinac;1.300,00;2.543,32\n"
     "15.01.2024;Plaćanje karticom, pekara Đurđevac;-4,50;2.538,82\n"
     "17.01.2024;Podizanje gotovine, Čakovec, Šibenik;-200,00;2.338,82\n"},
    {"Slovenian",
     "Datum;Opis;Znesek;Stanje\n"
     "02.01.2024;Najemnina za januar, stanovanje št. 3;-550,00;1.243,32\n"
     "05.01.2024;Prejeto nakazilo – plača za december;1.700,00;2.943,32\n"
     "15.01.2024;Plačilo s kartico, pekarna Čebelica;-4,50;2.938,82\n"
     "17.01.2024;Dvig gotovine, Šmarje, Žalec;-200,00;2.738,82\n"},
    {"Romanian",
     "Data;Descriere;Sumă;Sold\n"
     "02.01.2024;Chirie pentru ianuarie, apartamentul 3;-1.850,00;5.243,32\n"
     "05.01.2024;Încasare salariu – decembrie;6.200,00;11.443,32\n"
     "15.01.2024;Plată cu cardul, brutăria din Brașov;-14,50;11.428,82\n"
     "17.01.2024;Retragere numerar, Timișoara, Piața Unirii;-200,00;11.228,82\n"},
    {"German",
     "Buchungstag;Verwendungszweck;Betrag;Saldo\n"
     "02.01.2024;Miete Januar, Wohnung 3;-850,00;3.243,32\n"
     "05.01.2024;Gehalt Dezember – Überweisung;2.200,00;5.443,32\n"
     "15.01.2024;Kartenzahlung Bäckerei Müller, Größe M;-4,80;5.438,52\n"
     "17.01.2024;Geldautomat Straße der Einheit, Köln;-200,00;5.238,52\n"},
    {"French",
     "Date;Libellé;Montant;Solde\n"
     "02.01.2024;Loyer de janvier, appartement n° 3;-850,00;3.243,32\n"
     "05.01.2024;Virement reçu – salaire de décembre;2.200,00;5.443,32\n"
     "15.01.2024;Paiement par carte, boulangerie « Le Cœur », Besançon;-4,80;5.438,52\n"
     "17.01.2024;Retrait au distributeur, gare de l'Est;-200,00;5.238,52\n"},
    {"Spanish",
     "Fecha;Concepto;Importe;Saldo\n"
     "02/01/2024;Alquiler de enero, piso 3.º;-850,00;3.243,32\n"
     "05/01/2024;Transferencia recibida – nómina de diciembre;2.200,00;5.443,32\n"
     "15/01/2024;Pago con tarjeta, panadería La Española, Logroño;-4,80;5.438,52\n"
     "17/01/2024;Retirada en cajero, Málaga;-200,00;5.238,52\n"},
    {"Italian",
     "Data;Descrizione;Importo;Saldo\n"
     "02/01/2024;Affitto di gennaio, appartamento 3;-850,00;3.243,32\n"
     "05/01/2024;Bonifico ricevuto – stipendio di dicembre;2.200,00;5.443,32\n"
     "15/01/2024;Pagamento con carta, panetteria Città Vecchia;-4,80;5.438,52\n"
     "17/01/2024;Prelievo bancomat, è già addebitato, Forlì;-200,00;5.238,52\n"},
    {"Portuguese",
     "Data;Descrição;Valor;Saldo\n"
     "02/01/2024;Renda de janeiro, apartamento 3;-850,00;3.243,32\n"
     "05/01/2024;Transferência recebida – salário de dezembro;2.200,00;5.443,32\n"
     "15/01/2024;Pagamento com cartão, padaria São João;-4,80;5.438,52\n"
     "17/01/2024;Levantamento numerário, Coimbra;-200,00;5.238,52\n"},
    {"Dutch",
     "Datum;Omschrijving;Bedrag;Saldo\n"
     "02-01-2024;Huur januari, appartement 3;-850,00;3.243,32\n"
     "05-01-2024;Salaris december, overboeking ontvangen;2.200,00;5.443,32\n"
     "15-01-2024;Betaling pinpas, bakkerij Één, café Zeeën;-4,80;5.438,52\n"
     "17-01-2024;Geldopname, Den Haag;-200,00;5.238,52\n"},
    {"Danish",
     "Dato;Tekst;Beløb;Saldo\n"
     "02-01-2024;Husleje januar, lejlighed 3;-6.850,00;13.243,32\n"
     "05-01-2024;Løn december, overførsel modtaget;22.200,00;35.443,32\n"
     "15-01-2024;Kortbetaling, bageriet på Nørrebro, Århus;-44,80;35.398,52\n"
     "17-01-2024;Hævning i pengeautomat, Ærø;-500,00;34.898,52\n"},
    {"Swedish",
     "Datum;Text;Belopp;Saldo\n"
     "2024-01-02;Hyra januari, lägenhet 3;-8.850,00;13.243,32\n"
     "2024-01-05;Lön december, överföring mottagen;32.200,00;45.443,32\n"
     "2024-01-15;Kortköp, bageriet på Söder, Göteborg;-44,80;45.398,52\n"
     "2024-01-17;Uttag bankomat, Malmö, Åre;-500,00;44.898,52\n"},
    {"Finnish",
     "Päivämäärä;Selite;Määrä;Saldo\n"
     "02.01.2024;Vuokra tammikuu, asunto 3;-850,00;3.243,32\n"
     "05.01.2024;Palkka joulukuu, tilisiirto;2.200,00;5.443,32\n"
     "15.01.2024;Korttiosto, leipomo Hämeenlinna, Jyväskylä;-4,80;5.438,52\n"
     "17.01.2024;Käteisnosto, Töölö, Åbo;-200,00;5.238,52\n"},
    {"Icelandic",
     "Dagsetning;Skýring;Upphæð;Staða\n"
     "02.01.2024;Húsaleiga janúar, íbúð 3;-185.000;1.243.320\n"
     "05.01.2024;Laun fyrir desember, millifærsla;620.000;1.863.320\n"
     "15.01.2024;Kortagreiðsla, bakarí á Þórshöfn;-1.450;1.861.870\n"
     "17.01.2024;Úttekt í hraðbanka, Egilsstaðir;-20.000;1.841.870\n"},
    {"Estonian",
     "Kuupäev;Selgitus;Summa;Jääk\n"
     "02.01.2024;Üür jaanuar, korter 3;-550,00;1.243,32\n"
     "05.01.2024;Palk detsember, laekumine;1.900,00;3.143,32\n"
     "15.01.2024;Kaardimakse, pagariäri Õismäe, Pärnu;-4,50;3.138,82\n"
     "17.01.2024;Sularaha väljavõtt, Tšehhi šokolaad, Žürii;-200,00;2.938,82\n"},
    {"Latvian",
     "Datums;Apraksts;Summa;Atlikums\n"
     "02.01.2024;Īre par janvāri, dzīvoklis 3;-450,00;1.243,32\n"
     "05.01.2024;Ienākošais maksājums – alga par decembri;1.300,00;2.543,32\n"
     "15.01.2024;Maksājums ar karti, maizīte Ķekava, Liepāja;-4,50;2.538,82\n"
     "17.01.2024;Skaidras naudas izņemšana, Rēzekne, Ģertrūdes iela;-200,00;2.338,82\n"},
    {"Lithuanian",
     "Data;Paaiškinimas;Suma;Valiuta\n"
     "2024-01-02;Mokėjimas už butą, sąskaita Nr. 3;-850,00;EUR\n"
     "2024-01-05;Darbo užmokestis – įmonė „Šviesa“;1.200,00;EUR\n"
     "2024-01-15;Kortelė: kavinė „Žuvėdra“, Vilnius;-4,80;EUR\n"
     "2024-01-17;Grynųjų išėmimas, Šiauliai, Kėdainiai;-200,00;EUR\n"},
    {"Maltese",
     "Data;Deskrizzjoni;Ammont;Bilanċ\n"
     "02/01/2024;Kera ta' Jannar, appartament 3;-850,00;3.243,32\n"
     "05/01/2024;Ħlas tas-salarju ta' Diċembru;2.200,00;5.443,32\n"
     "15/01/2024;Ħlas bil-karta, il-forn ta' Ħaż-Żabbar;-4,80;5.438,52\n"
     "17/01/2024;Ġbid ta' flus, il-Gżira;-200,00;5.238,52\n"},
    {"Greek",
     "Ημερομηνία;Περιγραφή;Ποσό;Υπόλοιπο\n"
     "02/01/2024;Ενοίκιο Ιανουαρίου, διαμέρισμα 3;-850,00;3.243,32\n"
     "05/01/2024;Εισερχόμενη μεταφορά – μισθός Δεκεμβρίου;2.200,00;5.443,32\n"
     "15/01/2024;Πληρωμή με κάρτα, φούρνος στη Θεσσαλονίκη;-4,80;5.438,52\n"
     "17/01/2024;Ανάληψη από ΑΤΜ, Πειραιάς;-200,00;5.238,52\n"},
    {"Bulgarian",
     "Дата;Описание;Сума;Салдо\n"
     "02.01.2024;Наем за януари, апартамент 3;-850,00;3.243,32\n"
     "05.01.2024;Входящ превод – заплата за декември;2.200,00;5.443,32\n"
     "15.01.2024;Плащане с карта, пекарна в Пловдив;-4,80;5.438,52\n"
     "17.01.2024;Теглене от банкомат, София, ъгъла на улицата;-200,00;5.238,52\n"},
    {"Russian",
     "Дата;Описание;Сумма;Остаток\n"
     "02.01.2024;Аренда за январь, квартира 3;-85.000,00;243.243,32\n"
     "05.01.2024;Входящий перевод – зарплата за декабрь;220.000,00;463.243,32\n"
     "15.01.2024;Оплата картой, пекарня «Хлебный дом», Москва;-480,00;462.763,32\n"
     "17.01.2024;Снятие наличных, банкомат, ёлка, съезд;-2.000,00;460.763,32\n"},
    {"Ukrainian",
     "Дата;Опис;Сума;Залишок\n"
     "02.01.2024;Оренда за січень, квартира 3;-8.500,00;24.324,32\n"
     "05.01.2024;Вхідний переказ – зарплата за грудень;22.000,00;46.324,32\n"
     "15.01.2024;Оплата карткою, пекарня «Ґанок», Київ;-48,00;46.276,32\n"
     "17.01.2024;Зняття готівки, банкомат, Їжакевича, Європейська;-200,00;46.076,32\n"},
    {"Turkish",
     "Tarih;Açıklama;Tutar;Bakiye\n"
     "02.01.2024;Ocak ayı kirası, daire 3;-8.500,00;24.324,32\n"
     "05.01.2024;Gelen havale – aralık maaşı;22.000,00;46.324,32\n"
     "15.01.2024;Kartla ödeme, fırın Şişli, İstanbul;-48,00;46.276,32\n"
     "17.01.2024;Nakit çekim, ATM, Gölcük, Üsküdar;-200,00;46.076,32\n"},
};

// The lookup result is dereferenced at once, so UTF-8 has to be among the encodings that hostsim
// knows.
const hostsim::encoding& utf8() {
  return *hostsim::find_encoding(hostsim::encoding_id::utf_8);
}

// The text in `to`; false when `to` cannot write it.
bool converted(std::string_view text, const hostsim::encoding& from, const hostsim::encoding& to,
               std::string& out) {
  // The conversion writes into a buffer of fixed size, so room is made first. UTF-8 takes at most
  // four bytes for a character, so a code page with one byte for each character always fits: 300
  // bytes get 1216. The 16 extra bytes keep the buffer from being empty for an empty text.
  out.assign(text.size() * 4 + 16, '\0');
  std::size_t written = 0;
  // Any status but ok counts as "cannot write it". On false, `out` still has its full padded size
  // and must not be used as text.
  if (hostsim::convert_text(text.data(), text.size(), from, out.data(), out.size(), to, &written) !=
      hostsim::status_code::ok) {
    return false;
  }
  // Cuts the zero padding off. Without this the comparison in reads_as_written would fail on
  // length alone, and the detection would be given NUL bytes after the text.
  out.resize(written);
  return true;
}

// Whether `found` reads `bytes` as the UTF-8 text they were made from.
bool reads_as_written(const hostsim::encoding* found, const std::string& bytes,
                      std::string_view text) {
  std::string read;
  // The null check has to come first, since *found is evaluated right after it. Comparing the
  // decoded text and not the code page lets any page pass that maps these bytes alike: é is E9 in
  // both windows-1250 and windows-1252, so a text whose only special letter is é may be found as
  // either.
  return found != nullptr && converted(bytes, *found, utf8(), read) && read == text;
}

// Takes each pair of text and code page through the same round: UTF-8 to the page's bytes,
// detection on the bytes alone, then back to UTF-8 with whatever was found. The checks are
// EXPECTs, so one run lists every pair that fails.
TEST(EncodingDetection, EveryExportInEveryCodePageThatWritesItIsReadAsWritten) {
  int written = 0;
  for (const language_text& text : kExports) {
    for (const hostsim::encoding* page : guessable_code_pages()) {
      std::string bytes;
      // A page that lacks a character of the text is no failure, only no case: windows-1252 has no
      // Cyrillic letters, so the Russian export is skipped there.
      if (!converted(text.utf8, utf8(), *page, bytes)) {
        continue;
      }
      // Counts the pairs that were really tested, for the check after the loops.
      ++written;
      const found_encoding found = find_input_encoding(bytes);
      // Holds because every export has letters outside ASCII. A text of ASCII letters alone would
      // be the same bytes in UTF-8 and in such a code page, and would be found as UTF-8.
      EXPECT_FALSE(found.utf8) << text.language << " in " << page->name;
      // The exports are to stay shorter than kEncodingSampleBytes: a longer one would be looked at
      // only up to that limit and fail here.
      EXPECT_EQ(found.looked_at, bytes.size());
      EXPECT_TRUE(reads_as_written(found.encoding, bytes, text.utf8))
          << text.language << " in " << page->name << " found as " << found.encoding->name;
      // The guess alone, as the builds without a detector have it.
      const hostsim::encoding* guessed = guess_code_page(bytes);
      // A null guess makes reads_as_written false, so giving no answer fails as well, and the
      // message then prints "none" in place of a name.
      EXPECT_TRUE(reads_as_written(guessed, bytes, text.utf8))
          << text.language << " in " << page->name << " guessed as "
          << (guessed != nullptr ? guessed->name : "none");
    }
  }
  // Guards against pairs that vanish through the skip above: if the conversion failed everywhere,
  // the loops would check nothing and still pass. The number depends on the texts, the list of
  // guessable pages and what the host can convert, so a change to one of these can change it.
  EXPECT_EQ(written, 91);
}

TEST(EncodingDetection, AStartThatIsUtf8StaysUtf8) {
  const std::string czech = kExports[0].utf8;
  // The third start ends inside a character: "č" is the two bytes C4 8D, and find() + 1 keeps the
  // C4 and drops the 8D. This needs a lower-case "č" in the Czech text; without one, npos + 1
  // wraps to 0 and the start would be empty.
  for (const std::string& start : {czech, std::string("Datum;Betrag\n1,5\n"),
                                   // A character that the start's end cuts.
                                   czech.substr(0, czech.find("\xC4\x8D") + 1)}) {
    const found_encoding found = find_input_encoding(start);
    EXPECT_TRUE(found.utf8) << start;
    // The encoding is set for UTF-8 input too, not left null beside the flag.
    EXPECT_EQ(found.encoding->id, hostsim::encoding_id::utf_8);
  }
}

// Only the start that decides whether the input is read at all is looked at:
// what comes after it does not change the choice.
TEST(EncodingDetection, OnlyTheFirstBytesAreLookedAt) {
  // The x's fill the sample to its last byte, so E8 E1 begins just behind it. That pair is not
  // valid UTF-8, as E1 cannot continue the sequence E8 opens, so the result is UTF-8 only if the
  // pair is not looked at.
  std::string ascii(kEncodingSampleBytes, 'x');
  EXPECT_TRUE(find_input_encoding(ascii + "\xE8\xE1").utf8);
  std::string czech;
  // An ASSERT, since the rest of the test has no meaning without the encoded text.
  ASSERT_TRUE(converted(kExports[0].utf8, utf8(),
                        *hostsim::find_encoding(hostsim::encoding_id::windows_1250), czech));
  // The spaces push whatever is appended out of the sample, and being ASCII they bring in no
  // letters of their own.
  const std::string start = czech + std::string(kEncodingSampleBytes, ' ');
  const found_encoding found = find_input_encoding(start + "\xC0\xC1\xC2\xC3\xC4\xC5");
  EXPECT_EQ(found.looked_at, kEncodingSampleBytes);
  // The exact page can be asked for here, as this text tells the Central European pages apart: "Ž"
  // is 8E in windows-1250 but AE in ISO-8859-2.
  EXPECT_EQ(found.encoding->id, hostsim::encoding_id::windows_1250);
}

// Bytes that no European language fits (noise: no code page reads them as
// letters of one language more than as signs and mixed words) are not given
// a code page.
TEST(EncodingDetection, BytesThatNoLanguageFitsStayUtf8) {
  std::string noise;
  // A fixed seed gives the same noise on every run and host, so the outcome cannot vary.
  std::uint32_t x = 1;
  // The 600 bytes come back in the message expected below; change both together.
  for (int i = 0; i < 600; ++i) {
    // The arithmetic is unsigned, so the product wraps where a signed one would overflow, and the
    // mask keeps 31 bits.
    x = (x * 1103515245u + 12345u) & 0x7FFFFFFFu;
    // Takes higher bits, because the low bits of such a generator repeat after few steps. The
    // result lies in 0x80 to 0xFF, never ASCII. In the first step x becomes 1103527590, shifted
    // 16838, modulo 128 gives 70, so the first byte is C6.
    noise.push_back(static_cast<char>(0x80 + (x >> 16) % 128));
  }
  const found_encoding found = find_input_encoding(noise);
  EXPECT_FALSE(found.utf8);
  // Together with the flag being false this marks the fallback: UTF-8 is used though the bytes are
  // not UTF-8. The message below has its own wording for this pair of values.
  EXPECT_EQ(found.encoding->id, hostsim::encoding_id::utf_8);
  EXPECT_EQ(found_encoding_message("in.csv", found),
            "in.csv: not UTF-8, and no European code page reads its first 600 bytes; read as "
            "UTF-8 (--input-encoding names its encoding)");
}

// The result is filled in by hand, so only the wording is tested and no detection runs. 4096 is
// just the number to be printed, and the name comes from the encoding that was looked up.
TEST(EncodingDetection, TheMessageNamesTheEncodingAndTheOption) {
  found_encoding found;
  found.encoding = hostsim::find_encoding(hostsim::encoding_id::windows_1257);
  found.utf8 = false;
  found.looked_at = 4096;
  EXPECT_EQ(found_encoding_message("konto.csv", found),
            "konto.csv: not UTF-8; read as WINDOWS-1257 (found in its first 4096 bytes; "
            "--input-encoding names another)");
}

}  // namespace
}  // namespace eurox
