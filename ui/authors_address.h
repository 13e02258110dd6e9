#pragma once
// The authors' web address that the help window shows and opens. Change it
// here to point the program at another home page.
namespace ls::ui {

inline constexpr char kAuthorsAddress[] = "https://lingsite.example.org/";

}  // namespace ls::ui
