// The fifty paragraphs of the analysis, one per menu option, in reading
// order. Each line is shown and printed as it stands: no re-wrapping. The
// first line starts with a three-space indent, no line is longer than 75
// characters, and the number of lines is fixed (the reports page by it).
#pragma once

#include <array>
#include <string_view>

#include "reading/palm_reading.h"

namespace chirovista {

struct ReadingParagraph {
  PalmLine line;
  int option;
  std::array<std::string_view, 4> lines;  // 2 to 4; unused ones are empty
  // When not empty: the last line as printed on paper.
  std::string_view paper_last_line = {};
};

// clang-format off
inline constexpr std::array<ReadingParagraph, 50> kParagraphs{{
    // life
    {PalmLine::kLife, 1, {
        "   Unhealthy? Sick? Who? Me? Never! Your life line is long and clear, and",
        "it tells me you are blessed with robust health and plenty of vitality.",
        "You will enjoy a long and healthy life, and your friends will envy the",
        "energy you still have when they are putting their feet up. Lucky you!!",
     }},
    {PalmLine::kLife, 2, {
        "   Your life line may be short but that does NOT mean a short life!!",
        "Its strength tells me you have a tough constitution: you will live long",
        "and bounce back from any illness faster than most people ever could.",
        "So stop worrying and go and enjoy yourself!",
     }},
    {PalmLine::kLife, 3, {
        "   Lady Luck is with you!!!! A double or triple life line means you were",
        "born lucky. You will seldom be ill, and Lady Luck smiles on your love",
        "life too: if you have not found your partner yet, you soon will. Keep",
        "your eyes open, they may be closer than you think!",
     }},
    {PalmLine::kLife, 4, {
        "   You're a pretty healthy person but I do think you should take a little",
        "more care of your health. A wavery line asks for some more energy, so",
        "eat well, sleep well and get out into the fresh air. Go on, put a bit",
        "more zest into your life.",
     }, "more zest into your life!!"},
    {PalmLine::kLife, 5, {
        "   Gee, you do have a sickly nature! Where the chains lie on your line",
        "you may be ill now and then, because you are emotional and you work",
        "far too hard. The cure is simple: take a holiday, a REAL one, and let",
        "someone else do the worrying for a change!",
     }},
    {PalmLine::kLife, 6, {
        "   Your health is pretty good but you may have one serious illness at",
        "some time in your life. No need to worry though: the line carries on",
        "after the break, and so will you!",
     }},
    {PalmLine::kLife, 7, {
        "   My goodness, you are indeed an adventurous person, a real dare-devil!",
        "Do value your life a little more, and take extra care when you travel.",
        "Adventure is fun, but so is coming home in one piece!",
     }},
    // head
    {PalmLine::kHead, 1, {
        "   I should imagine you are a mature and intelligent person. You can be",
        "temperamental at times, yet you are careful before you act. I bet you",
        "were a little rascal as a child, full of mischief! Don't worry, your",
        "secret is safe with me.",
     }},
    {PalmLine::kHead, 2, {
        "   You really enjoy life that's for sure!! You greet every new day with",
        "enthusiasm and an independent spirit. Carry on just as you are, the",
        "world needs more people like you!",
     }},
    {PalmLine::kHead, 3, {
        "   You're the type of person who charges through life and succeeds at",
        "whatever you take on. You think things out carefully before you start,",
        "but you always look on the bright side. With an attitude like that,",
        "nothing can stop you!",
     }},
    {PalmLine::kHead, 4, {
        "   All I can say is that you are a direct, honest and intelligent person.",
        "Let's keep things short and sweet, shall we??",
     }},
    {PalmLine::kHead, 5, {
        "   Wake up!!  Stop daydreaming!! You have a lovely imagination, but now",
        "and then you should come down to earth and get things done. Dreams are",
        "great, just don't forget to wake up for breakfast!",
     }},
    {PalmLine::kHead, 6, {
        "   Talk of an elephant not forgetting anything! Your memory is long and",
        "sharp, and it makes you a shrewd business person. Nobody will ever",
        "pull the wool over YOUR eyes!",
     }},
    {PalmLine::kHead, 7, {
        "   Creativity is your line!! You are imaginative and artistic, and you",
        "love making things with your own hands. Arts and crafts are for you,",
        "so go on and create that masterpiece!",
     }},
    {PalmLine::kHead, 8, {
        "   The chains along your head line show that you will go through times",
        "of instability and insecurity. But every one of them is followed by a",
        "recovery, and you always come out of it stronger. Chin up!",
     }},
    // heart
    {PalmLine::kHeart, 1, {
        "   There's definitely no need to worry about your love life! You will",
        "have a warm and happy relationship that grows with love year after",
        "year. Isn't that wonderful?",
     }},
    {PalmLine::kHeart, 2, {
        "   Your love life is not too bad at all! You trust your partner's",
        "loyalty, and it shows in everything you feel and do. Keep that trust,",
        "it is worth more than gold!",
     }},
    {PalmLine::kHeart, 3, {
        "   Sometimes you should just show your feelings, not hide them away! You",
        "keep your heart under tight control, and romance for you is more of an",
        "intellectual friendship. Let go a little, it won't hurt, I promise!",
     }},
    {PalmLine::kHeart, 4, {
        "   You're a warm and affectionate person and not one to rush into love.",
        "Your head rules your heart, and you are an idealist who looks for the",
        "perfect partner. May you find them soon!",
     }},
    {PalmLine::kHeart, 5, {
        "   You lead a normal happy love life if you don't count the odd bit of",
        "pressure now and then! The chains show you will have quite a few",
        "relationships before you settle down. Enjoy them all, every one of",
        "them teaches you something about love!",
     }},
    {PalmLine::kHeart, 6, {
        "   The star on your heart line tells me you will have a happy marriage",
        "without many mishaps along the way. You are a true romantic at heart,",
        "so keep those candle-lit dinners coming!",
     }},
    {PalmLine::kHeart, 7, {
        "   You are a romantic at heart but at some point in your life a love",
        "affair will break up. It will hurt for a while, I won't pretend it",
        "won't, but you will get over it soon and come out smiling. There are",
        "plenty more fish in the sea!",
     }},
    {PalmLine::kHeart, 8, {
        "   Due to your sweet, romantic and warm nature, happiness and good",
        "fortune will follow you all through your life. How lovely!!",
     }},
    {PalmLine::kHeart, 9, {
        "   Let go of the reins a little bit!!! A double heart line shows a",
        "possessive streak, and you tend to over-protect your partner. Love is",
        "about trust, so give them some room to breathe. They will love you",
        "all the more for it!",
     }},
    // money
    {PalmLine::kMoney, 1, {
        "   You have the 'Midas touch'!! Everything you touch turns to gold, and",
        "every business venture you start will succeed. Whether it is a shop, a",
        "company or a lemonade stand, the money will come rolling in. Don't",
        "forget your old friends when you are rich!",
     }},
    {PalmLine::kMoney, 2, {
        "   No need to worry, that's for sure!! Your line of business will bring",
        "you a good sum of money. Time to start planning how to spend it!",
     }},
    {PalmLine::kMoney, 3, {
        "   Lucky you!!  Well, at least you were born lucky with money. Your",
        "wealth will come as a surprise: a lucky win, a bet that comes in, a",
        "prize out of the blue. Keep your fingers crossed!",
     }},
    {PalmLine::kMoney, 4, {
        "   You were present when wealth was shared and you got your share! Your",
        "money will come from an inheritance or an allowance from the family.",
        "Be nice to your relatives, won't you?",
     }},
    // marriage
    {PalmLine::kMarriage, 1, {
        "   Your marriage is destined to last!! That's a comforting piece of news,",
        "right?? ",
     }},
    {PalmLine::kMarriage, 2, {
        "   Wedding bells are ringing in the distance. Your marriage will come",
        "after a long engagement, so be patient. Good things come to those who",
        "wait, and so will the wedding cake!",
     }},
    {PalmLine::kMarriage, 3, {
        "   Somehow, I predict that you will go through a separation from your",
        "husband or wife at some time. Don't panic! It can most likely be",
        "resolved if you both talk things over with an open heart. Where there",
        "is love, there is a way!",
     }},
    {PalmLine::kMarriage, 4, {
        "   From looking at your marriage line, I can see that you are rather",
        "daring when it comes to marriage. An affair is quite likely, I'm",
        "afraid! Think twice before you play with fire, you may get your",
        "fingers burnt. Naughty, naughty!",
     }},
    {PalmLine::kMarriage, 5, {
        "   Prepare yourself!!  Your marriage may end up on the rocks unless you",
        "both make an effort in time. The line that crosses it is a warning,",
        "not a sentence. Work at it together, and the two of you can still sail",
        "into the sunset!",
     }},
    {PalmLine::kMarriage, 6, {
        "   You will suffer a separation between your partner and yourself, but",
        "the break in your line mends itself. You will make up again, and",
        "making up is the best part, isn't it?",
     }},
    {PalmLine::kMarriage, 7, {
        "   I doubt if wedding bells will ever ring for you, but who needs them?",
        "You will have many romances instead, each one more exciting than the",
        "last. Life is never dull for you!",
     }},
    // travel and bracelets
    {PalmLine::kTravelAndBracelets, 1, {
        "   You must like travelling or something! A long, clear travel line",
        "shows that you love foreign lands and far away places. You may even",
        "settle down abroad one day. Don't forget to send me a postcard, will",
        "you?",
     }},
    {PalmLine::kTravelAndBracelets, 2, {
        "   Is travelling part of your job? Your many light travel lines tell me",
        "you will spend long stays abroad. But however far you roam, you will",
        "settle down in your homeland in the end. There's no place like home,",
        "after all!",
     }},
    {PalmLine::kTravelAndBracelets, 3, {
        "   Your health affects whatever travelling you may do. Look after",
        "yourself before every journey, and your trips will be a joy. Pack",
        "some vitamins with your sunscreen!",
     }},
    {PalmLine::kTravelAndBracelets, 4, {
        "   By possessing these clear braclets on you hand, you are blessed with",
        "good luck and happiness for the whole of your life. What more could",
        "anybody ask for?",
     }},
    {PalmLine::kTravelAndBracelets, 5, {
        "   For each braclet on your hand, you can count on 25 years of good luck.",
        "Count them again: you were born lucky, my friend!",
     }},
    // fame
    {PalmLine::kFame, 1, {
        "   There's a question which almost everybody asks: will I be famous? For",
        "you the answer is YES! You will live your life in the public eye,",
        "perhaps as a politician. Remember me when you are Prime Minister!",
     }},
    {PalmLine::kFame, 2, {
        "   Worried about whether you will reach the 'top'? Don't be! Your fame",
        "line is deep and clear, and your success will come from the pleasure",
        "you take in your work. Do what you love and the rest will follow!",
     }},
    {PalmLine::kFame, 3, {
        "   In the eye of the public? Yes, but fame has its ups and downs! You",
        "will deal with people a lot in your life, and your popularity will fall",
        "now and then. Don't lose heart: it always recovers, and you will be",
        "more popular than ever!",
     }},
    {PalmLine::kFame, 4, {
        "   You are indeed a connoiseur!! You appreciate the finer things in life,",
        "and you will feel at home in museums and art galleries. Culture is your",
        "middle name!",
     }},
    {PalmLine::kFame, 5, {
        "   Success is prominent in your life but you may have to wait for people",
        "to notice it. Your hard work will be recognised later in life, and it",
        "will be worth the wait. The best things come last!",
     }},
    // health
    {PalmLine::kHealth, 1, {
        "   There's no need to worry about your health! You are fit as a fiddle",
        "and full of energy. Keep it up!",
     }},
    {PalmLine::kHealth, 2, {
        "   You are pretty energetic and full of vitality. At work you have the",
        "energy of three people, so your boss had better give you a raise!",
     }},
    {PalmLine::kHealth, 3, {
        "   Take life a bit more easy! A wavery health line warns that health",
        "problems may get in the way of your work. Don't overwork yourself, the",
        "office will still be there tomorrow!",
     }},
    {PalmLine::kHealth, 4, {
        "   I think you better take more care of yourself, or your work may",
        "suffer from health problems. An apple a day, remember?",
     }},
    {PalmLine::kHealth, 5, {
        "   Your life is pretty free from any illness until late in life, when a",
        "sickness may slow you down a little. By then you will have earned a",
        "good rest anyway, so put your feet up!",
     }},
}};
// clang-format on

}  // namespace chirovista
