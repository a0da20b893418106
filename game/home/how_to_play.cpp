#include "game/home/how_to_play.h"

#include "engine/core/engine.h"
#include "game/state/label_text.h"
#include "game/state/language.h"

#ifndef QV_VERSION
#error "the build names the program's version (QV_VERSION)"
#endif

namespace game {

// The columns are label, Russian, German, French, English, matched to HowToPlayLine by position
// alone: two swapped texts still compile and show up in the wrong language. The version row has to
// stay last, because aboutText recognises it by that place, and its texts end in a space so that
// "Version " and "0.12.0" join properly. The 375 levels and 5 boosters are plain words here and
// must be edited by hand in all four languages when the game changes.
const std::array<HowToPlayLine, 4> kAboutLines{{
    {"abouttagline", "Головоломка с самоцветами", "Ein Puzzle mit Edelsteinen", "Un puzzle de gemmes", "A puzzle of gems"},
    {"aboutcount", "375 уровней · 5 бустеров", "375 Level · 5 Booster", "375 niveaux · 5 boosters", "375 levels · 5 boosters"},
    {"aboutmadeby", "Сделано командой Quellivox", "Entwickelt vom Quellivox-Team", "Créé par l'équipe Quellivox",
     "Made by the Quellivox team"},
    {"aboutversion", "Версия ", "Version ", "Version ", "Version "},
}};

const std::array<HowToPlayLine, 13> kHowToPlay{{
    {"howtitle", "Как играть", "So wird gespielt", "Comment jouer", "How to play"},
    {"howgoal",
     "Наберите очки уровня, пока на поле ещё есть соседние камни одного вида.",
     "Erreiche die Punktzahl des Levels, solange noch zwei gleiche Steine nebeneinander liegen.",
     "Atteignez le score du niveau tant qu'il reste deux gemmes pareilles côte à côte.",
     "Reach the level's target score while two touching gems of one kind are left."},
    {"howgroups",
     "Нажмите на группу из двух и более одинаковых камней. Каждый камень группы из n камней даёт 5 × n очков, "
     "но не больше 45. Камни сверху падают вниз.",
     "Tippe auf eine Gruppe aus zwei oder mehr gleichen Steinen. Jeder Stein einer Gruppe aus n Steinen bringt "
     "5 × n Punkte, höchstens 45. Die Steine darüber fallen nach.",
     "Touchez un groupe d'au moins deux gemmes pareilles. Chaque gemme d'un groupe de n gemmes rapporte "
     "5 × n points, 45 au plus. Les gemmes au-dessus tombent.",
     "Tap a group of two or more joined gems of one kind. Each gem of a group of n scores 5 × n points, at "
     "most 45. The gems above fall down."},
    {"howcolumns",
     "Опустевший столбец закрывается: всё, что левее, сдвигается на столбец вправо.",
     "Eine leere Spalte schließt sich: alles links davon rückt eine Spalte nach rechts.",
     "Une colonne vide se ferme\u00A0: tout ce qui est à sa gauche glisse d'une colonne vers la droite.",
     "A column that runs empty closes: everything left of it moves one column to the right."},
    {"howwalls",
     "Стены: в начале уровня самолёт сбрасывает на поле стены. Стена прячет камень, но он по-прежнему входит "
     "в свою группу: нажмите на стену, чтобы сыграть эту группу. Стена рушится, когда камень уходит.",
     "Mauern: Zu Beginn wirft ein Flugzeug Mauern ab. Eine Mauer verdeckt den Stein darunter, doch er zählt "
     "weiter zu seiner Gruppe: Tippe auf die Mauer, um die Gruppe abzuräumen. Mit dem Stein zerbricht die Mauer.",
     "Murs\u00A0: au début, un avion largue des murs. Un mur cache la gemme dessous, qui compte toujours dans son "
     "groupe\u00A0: touchez le mur pour jouer ce groupe. Le mur se brise quand la gemme s'en va.",
     "Walls: at the start a jet drops walls on the board. A wall hides the gem under it, but that gem still "
     "counts in its group: tap the wall to play the group. The wall breaks when its gem goes."},
    {"howrocketrow",
     "Ракета для ряда: нажмите на неё, затем на камень — ракета пролетит по его ряду, и одно нажатие уберёт "
     "весь ряд. Повторное нажатие на значок возвращает ракету.",
     "Reihenrakete: Tippe sie an, dann einen Stein — die Rakete fliegt durch seine Reihe, und ein Tippen räumt "
     "die ganze Reihe ab. Noch ein Tippen aufs Symbol legt sie zurück.",
     "Fusée de ligne\u00A0: touchez-la, puis une gemme\u00A0: la fusée traverse sa ligne, et un seul appui efface toute "
     "la ligne. Touchez encore l'icône pour la reposer.",
     "Row rocket: tap it, then a gem: the rocket flies along that gem's row, and one tap then clears the whole "
     "row. Tap the icon again to put the rocket back."},
    {"howrocketcolumn",
     "Ракета для столбца: то же самое для столбца камня.",
     "Spaltenrakete: dasselbe für die Spalte des Steins.",
     "Fusée de colonne\u00A0: la même chose pour la colonne de la gemme.",
     "Column rocket: the same for the gem's column."},
    {"howsix",
     "Фигура из шести камней: перетащите её на поле — шесть камней под ней станут одной группой.",
     "Sechserstein: Zieh ihn aufs Brett — die sechs Steine darunter werden eine Gruppe.",
     "Bloc de six gemmes\u00A0: faites-le glisser sur le plateau, et les six gemmes dessous forment un groupe.",
     "Six-gem piece: drag it onto the board and the six gems under it become one group."},
    {"howchoice",
     "Выбор камня: нажмите на значок, выберите вид на открывшейся панели и перетащите его на камень — камень "
     "станет этого вида. × закрывает панель.",
     "Steinwahl: Tippe sie an, wähle in der Leiste, die sich öffnet, eine Sorte und zieh sie auf einen Stein "
     "— er wird zu dieser Sorte. Das × schließt die Leiste.",
     "Choix de gemme\u00A0: touchez-le, choisissez une sorte dans le panneau qui s'ouvre et faites-la glisser sur "
     "une gemme\u00A0: elle prend cette sorte. Le × ferme le panneau.",
     "Gem choice: tap it, pick a kind in the panel that opens and drag it onto a gem: the gem turns into that "
     "kind. The × closes the panel."},
    {"howhammer",
     "Молот: проведите его над полем и отпустите — он ударит чуть левее пальца и разобьёт камень и четырёх "
     "его соседей за 80 очков.",
     "Hammer: Zieh ihn übers Brett und lass los — er schlägt links neben deinem Finger zu und zerschlägt den "
     "Stein und seine vier Nachbarn für 80 Punkte.",
     "Marteau\u00A0: faites-le glisser sur le plateau et lâchez\u00A0: il frappe juste à gauche du doigt et brise la "
     "gemme et ses quatre voisines pour 80 points.",
     "Hammer: drag it over the board and let go: it strikes just left of your finger and smashes that gem and "
     "its four neighbours for 80 points."},
    {"howcoins",
     "Камни, оставшиеся после победы, становятся монетами. Меняйте монеты на бустеры, за видео дают 20 монет, "
     "а сундук дарит бонус каждый день.",
     "Steine, die nach dem Sieg übrig sind, werden zu Münzen. Tausche Münzen gegen Booster; ein Video bringt "
     "20 Münzen, und die Truhe schenkt dir jeden Tag einen Bonus.",
     "Les gemmes restantes après la victoire deviennent des pièces. Échangez-les contre des boosters\u202F; une "
     "vidéo rapporte 20 pièces et le coffre offre un cadeau chaque jour.",
     "Gems left on a passed level turn into coins. Trade coins for boosters; a video earns 20 coins, and the "
     "chest gives a bonus every day."},
    {"howpause",
     "Пауза: кнопка «Назад» (Esc) ставит уровень на паузу; домик ведёт на главный экран, × продолжает игру. "
     "Шестерёнка открывает музыку, звук и политику конфиденциальности.",
     "Pause: Die Zurück-Taste (Esc) hält das Level an; das Haus führt ins Hauptmenü, das × spielt weiter. "
     "Das Zahnrad öffnet Musik, Ton und die Datenschutzerklärung.",
     "Pause\u00A0: la touche retour (Échap) met le niveau en pause\u202F; la maison ramène à l'accueil, le × reprend "
     "la partie. L'engrenage ouvre la musique, le son et la politique de confidentialité.",
     "Pause: the back key (Esc) pauses a level; the house goes home, the × plays on. The gear opens music, "
     "sound and the privacy policy."},
    {"howback",
     "На главном экране кнопка «Назад» закрывает открытую панель и спрашивает, выйти ли из игры.",
     "Im Hauptmenü schließt die Zurück-Taste ein offenes Fenster und fragt, ob du das Spiel verlassen willst.",
     "À l'accueil, la touche retour ferme le panneau ouvert et demande si vous voulez quitter le jeu.",
     "On the home screen the back key closes an open panel and asks whether to leave the game."},
}};

// QV_VERSION has to be a quoted string, as it is returned directly as a const char*. The pointer
// stays valid for the whole run and must not be freed.
const char* programVersion() { return QV_VERSION; }

// Serves rows of both tables; only the version row gets something added.
std::string aboutText(const HowToPlayLine& line, const std::string& lang) {
    // The texts go in as Russian, German, French, English, the order the other pick4 calls use as
    // well.
    std::string text = pick4(lang, line.ru, line.de, line.fr, line.en);
    // This compares the addresses of the labels, not their letters. It holds for the last row of
    // kAboutLines and for copies of it, which carry the same pointer; a row built elsewhere with
    // its own "aboutversion" is not sure to match. The how-to-play rows have other labels and come
    // back unchanged.
    if (line.label == kAboutLines.back().label) text += programVersion();
    return text;
}

// Has to be called again after a change of language, since the labels hold finished text. Rows are
// found by label name, so their order in the tables does not affect which label gets which text.
void setHowToPlayTexts(engine::Engine& e, const std::string& lang) {
    // The lookup includes inactive objects, so a panel that is closed at the time gets its texts
    // too.
    for (const HowToPlayLine& line : kAboutLines) setLabelText(e.findIncludingInactive(line.label), aboutText(line, lang));
    for (const HowToPlayLine& line : kHowToPlay) setLabelText(e.findIncludingInactive(line.label), aboutText(line, lang));
}

}  // namespace game
