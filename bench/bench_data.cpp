/*
 * Builds markup tables and synthetic pages from fixed word lists and the caller's random
 * generator. PageNames makes the file names, FillTable turns them into rows, and the page builders
 * that take a RunState then draw link targets or whole row sources from that table, so it must be
 * filled first, with at least one name. Texts are written in UTF-8 and converted, so sizes count
 * Windows-1251 bytes. Most builders add whole pieces until the size is reached and so run a little
 * over it.
 */
#include "bench/bench_data.h"

#include <algorithm>
#include <string>

#include "platform/cp1251.h"
#include "platform/cp1251_literal.h"
#include "state/paths.h"

namespace ls::bench {
namespace {

constexpr const char* kStems[] = {"index",   "news",    "article", "page",    "photo", "gallery",
                                  "catalog", "product", "contact", "about",   "faq",   "price",
                                  "service", "doc",     "report",  "archive", "press", "event",
                                  "staff",   "map",     "links",   "help",    "forum", "blog",
                                  "review",  "новости", "статья",  "фото"};

// Everyday words; a few of them (Москва, Россия, новости) are user rows.
constexpr const char* kWords[] = {
    "и",          "в",           "не",        "на",          "что",           "с",       "по",
    "к",          "из",          "за",        "от",          "для",           "о",       "это",
    "как",        "так",         "все",       "он",          "она",           "они",     "мы",
    "был",        "была",        "были",      "будет",       "может",         "нужно",   "также",
    "город",      "жизнь",       "сайт",      "новости",     "документы",     "история", "развитие",
    "жители",     "улица",       "площадь",   "год",         "Москва",        "Россия",  "область",
    "работа",     "школа",       "больница",  "дорога",      "строительство", "ремонт",  "праздник",
    "культура",   "спорт",       "молодёжь",  "транспорт",   "экология",      "парк",    "музей",
    "библиотека", "концерт",     "выставка",  "объявление",  "решение",       "совет",   "депутаты",
    "глава",      "заседание",   "программа", "проект",      "вопрос",        "месяц",   "неделя",
    "день",       "утро",        "вечер",     "погода",      "зима",          "весна",   "лето",
    "осень",      "дети",        "родители",  "учитель",     "врач",          "магазин", "рынок",
    "цены",       "товары",      "услуги",    "предприятие", "завод",         "фабрика", "газета",
    "журнал",     "телевидение", "радио",     "интернет",    "письмо",        "звонок",  "встреча",
    "собрание",   "план",        "отчёт",     "итоги",       "результаты",    "успех",   "проблема",
    "задача",     "помощь",      "поддержка", "внимание",    "интерес",       "мнение",  "слово",
    "дело",       "время",       "место",     "дом",         "квартира",      "двор",    "подъезд",
    "остановка",  "автобус",     "трамвай",   "поезд",       "вокзал"};

struct UserRow {
  const char *src, *trn, *koi, *mac;
};
// Some sources overlap others on purpose of the data: "Все права защищены" also stands inside the
// footer row's source, and INDEX.HTM equals a generated page name. NameRows takes the length of
// this array, so rows can be added or removed freely.
constexpr UserRow kUserRows[] = {
    {"charset=windows-1251", "charset=windows-1251", "charset=koi8-r", "charset=x-mac-cyrillic"},
    {"Главная", "Home", "Главная", "Главная"},
    {"Новости", "News", "Новости", "Новости"},
    {"Контакты", "Contacts", "", ""},
    {"О компании", "About us", "", ""},
    {"INDEX.HTM", "index.htm", "index.htm", "index.htm"},  // never used: the name's row comes first
    {"News.Html", "news.html", "", ""},
    {"Page1.HTM", "page1.htm", "", ""},
    {"info@city.ru", "info@city.com", "", ""},
    {"Москва", "Moscow", "", ""},
    {"Россия", "Russia", "", ""},
    {"Цена", "Price", "", ""},
    {"Купить", "Buy", "", ""},
    {"Телефон", "Phone", "", ""},
    {"Адрес", "Address", "", ""},
    {"Архив", "Archive", "", ""},
    {"Поиск", "Search", "", ""},
    {"Вход", "Log in", "", ""},
    {"Регистрация", "Sign up", "", ""},
    {"Помощь", "Help", "", ""},
    {"Карта сайта", "Site map", "", ""},
    {"Версия для печати", "Printable version", "", ""},
    {"Все права защищены", "All rights reserved", "", ""},
    {"руб.", "RUB", "", ""},
    {"г.", "", "", ""},
    {"ул.", "st.", "", ""},
    {"администрация", "administration", "", ""},
    {"выборы", "elections", "", ""},
    {"бюджет", "budget", "", ""},
    {"&nbsp;", " ", " ", " "},
};

// The result of the conversion is used unchecked, so the text must consist of characters that
// Windows-1251 has.
Bytes Cp(const char* utf8) { return *cp1251::FromUtf8(utf8); }

// Gives an index from 0 to n - 1. n must be at least 1, as 0 would wrap to the largest size_t.
size_t Pick(std::mt19937& rng, size_t n) {
  return std::uniform_int_distribution<size_t>(0, n - 1)(rng);
}

// A name as a page would spell it: mostly as on disk, sometimes capitalised.
Bytes Spelled(const Bytes& lower_name, std::mt19937& rng) {
  Bytes s = lower_name;
  // The cast to unsigned char matters: Cyrillic letters lie above 127 and would be negative where
  // char is signed.
  if (Pick(rng, 4) == 0 && !s.empty())
    s[0] = static_cast<char>(cp1251::Upper(static_cast<unsigned char>(s[0])));
  return s;
}

Bytes Words(std::mt19937& rng, size_t n) {
  Bytes out;
  for (size_t i = 0; i < n; ++i) {
    if (i > 0) out += ' ';
    out += Cp(kWords[Pick(rng, std::size(kWords))]);
  }
  return out;
}

// Rows made from page names come first in the table, followed by the user rows and one footer row.
// With 100 names and 30 user rows the table holds 131, and 131 - 30 - 1 gives back 100. A change
// to the order or number of rows added in FillTable must be matched here.
size_t NameRows(const RunState& st) { return st.Markup.Size() - std::size(kUserRows) - 1; }

Bytes LinkTo(const RunState& st, std::mt19937& rng) {
  return Cat("<a href=\"", Pick(rng, 3) == 0 ? "../docs/" : "",
             Spelled(st.Markup[Pick(rng, NameRows(st))].src, rng), "\">",
             Words(rng, 1 + Pick(rng, 3)), "</a>");
}

Bytes Footer() {
  Bytes f = Cat("<div class=\"footer\">"_w,
                "Все права защищены. Перепечатка материалов сайта только с разрешения редакции."_w);
  // Pads with dashes to exactly 255 bytes, the 6 being the closing tag. At one byte a letter, the
  // opening tag takes 20 and the text 78, leaving 151 dashes. A text that brings f above 249 bytes
  // would make the unsigned subtraction wrap.
  f += Bytes(255 - f.size() - 6, '-');
  return f + "</div>";
}

// The charset given here is the source of the first user row, so a page that starts with this head
// contains that row at least once.
Bytes Head() {
  return "<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; "
         "charset=windows-1251\"></head><body>\r\n";
}

}  // namespace

BytesList PageNames(size_t count) {
  BytesList names;
  const size_t stems = std::size(kStems);
  // Each round goes through all the stems once. Round 0 gives index.htm, round 1 index.html, round
  // 2 index_1.htm, round 3 index2.htm and round 5 index_4.html. The number differs in each later
  // round, which keeps the names distinct.
  for (size_t i = 0; names.size() < count; ++i) {
    const Bytes stem = Cp(kStems[i % stems]);
    const size_t round = i / stems;
    if (round == 0) names.push_back(stem + ".htm");
    else if (round == 1) names.push_back(stem + ".html");
    else
      names.push_back(stem + (round % 3 ? "_" : "") + std::to_string(round - 1) +
                      (round % 5 ? ".htm" : ".html"));
  }
  for (Bytes& n : names) n = cp1251::Upper(n);
  return names;
}

void FillTable(RunState& st, const BytesList& names) {
  const RunRequest suffixes;  // the default ones
  st.Markup.Clear();
  for (const Bytes& name : names)
    st.Markup.Add(name, InsertSuffix(name, suffixes.AddT), InsertSuffix(name, suffixes.AddK),
                  InsertSuffix(name, suffixes.AddM));
  for (const UserRow& r : kUserRows) st.Markup.Add(Cp(r.src), Cp(r.trn), Cp(r.koi), Cp(r.mac));
  st.Markup.Add(Footer(), "<div class=\"footer\">All rights reserved.</div>", Footer(), Footer());
  st.Markup.Complete();
}

Bytes LinkList(const RunState& st, size_t links, std::mt19937& rng) {
  Bytes list = "<ul>\r\n";
  for (size_t i = 0; i < links; ++i) list += Cat("<li>", LinkTo(st, rng), "</li>\r\n");
  return list + "</ul>\r\n";
}

Bytes Prose(const RunState& st, size_t size, std::mt19937& rng) {
  Bytes text;
  // The first link waits for 3,000 bytes of text, and each later one for 3,000 more after the
  // last. The test comes once a paragraph, of 40 to 99 words, so the real gaps are somewhat
  // longer.
  size_t next_link = 3000;
  while (text.size() < size) {
    text += Cat("<p>", Words(rng, 40 + Pick(rng, 60)), ".</p>\r\n");
    if (text.size() >= next_link) {
      text += Cat("<p>", LinkTo(st, rng), "</p>\r\n");
      next_link = text.size() + 3000;
    }
  }
  return text;
}

Bytes LinkDenseHtml(const RunState& st, size_t size, std::mt19937& rng) {
  Bytes page = Head();
  while (page.size() < size) {
    page += LinkList(st, 20, rng);
    page += Cat("<p>", Words(rng, 12), ".</p>\r\n");
    if (Pick(rng, 8) == 0) page += Footer() + "\r\n";
  }
  return page + "</body></html>\r\n";
}

Bytes CyrillicProse(const RunState& st, size_t size, std::mt19937& rng) {
  return Cat(Head(), Prose(st, size, rng), "</body></html>\r\n");
}

Bytes SitePage(const RunState& st, size_t size, std::mt19937& rng) {
  const Bytes menu = LinkList(st, 30, rng);
  // Without the test, a size below that of the menu would wrap to a huge prose length. Such a page
  // gets no prose, but still has its menu and footer.
  const size_t body = size > menu.size() ? size - menu.size() : 0;
  return Cat(Head(), menu, Prose(st, body, rng), Footer(), "\r\n</body></html>\r\n");
}

Bytes PlainSitePage(size_t size, std::mt19937& rng) {
  Bytes page = Head() + "<ul>\r\n";
  // One link for each 256 bytes, within 1 to 30: a page of 2,000 bytes gets 7, one of 100 gets 1,
  // and one of 100,000 gets 30. The .php names match no file-name row, as those end in .htm or
  // .html.
  for (size_t i = std::clamp<size_t>(size / 256, 1, 30); i > 0; --i)
    page += Cat("<li><a href=\"../docs/", Cp(kStems[Pick(rng, std::size(kStems))]), ".php\">",
                Words(rng, 2), "</a></li>\r\n");
  page += "</ul>\r\n";
  while (page.size() < size) page += Cat("<p>", Words(rng, 40 + Pick(rng, 60)), ".</p>\r\n");
  // The loop has brought the page to at least this size, so this only cuts. The cut may fall
  // inside a tag, and the page has no closing tags.
  page.resize(size);
  return page;
}

// Each word must also be in kWords, spelled the same, or the prose would not contain it.
BytesList PlainUserRowWords() {
  return {Cp("Москва"), Cp("Россия"), Cp("новости"), Cp("город"), Cp("сайт")};
}

// Draws from all rows, the footer's included, and puts the sources end to end with nothing between
// them. About half are in upper case, so a match has to ignore letter case.
Bytes MatchDense(const RunState& st, size_t size, std::mt19937& rng) {
  Bytes page;
  while (page.size() < size) {
    const Bytes& src = st.Markup[Pick(rng, st.Markup.Size())].src;
    page += Pick(rng, 2) ? cp1251::Upper(src) : src;
  }
  return page;
}

}  // namespace ls::bench
