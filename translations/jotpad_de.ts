<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de">
<context>
    <name>Accessibility</name>
    <message>
        <source>Previous month</source>
        <translation>Vorheriger Monat</translation>
    </message>
    <message>
        <source>Next month</source>
        <translation>Nächster Monat</translation>
    </message>
</context>
<context>
    <name>orvane::BackupDialog</name>
    <message>
        <source>Restore from Backup</source>
        <translation>Aus Sicherung wiederherstellen</translation>
    </message>
    <message>
        <source>&amp;Days:</source>
        <translation>&amp;Tage:</translation>
    </message>
    <message>
        <source>Days</source>
        <translation>Tage</translation>
    </message>
    <message>
        <source>&amp;Notes of that day:</source>
        <translation>&amp;Notizen dieses Tages:</translation>
    </message>
    <message>
        <source>Notes of that day</source>
        <translation>Notizen dieses Tages</translation>
    </message>
    <message>
        <source>Note</source>
        <translation>Notiz</translation>
    </message>
    <message>
        <source>First lines</source>
        <translation>Erste Zeilen</translation>
    </message>
    <message>
        <source>Now</source>
        <translation>Jetzt</translation>
    </message>
    <message>
        <source>&amp;Restore</source>
        <translation>&amp;Wiederherstellen</translation>
    </message>
    <message>
        <source>Bring the chosen note back as a new note</source>
        <translation>Die gewählte Notiz als neue Notiz zurückholen</translation>
    </message>
    <message>
        <source>&amp;Close</source>
        <translation>&amp;Schließen</translation>
    </message>
    <message>
        <source>(cannot be read)</source>
        <translation>(nicht lesbar)</translation>
    </message>
    <message>
        <source>Same as a current note</source>
        <translation>Gleich einer aktuellen Notiz</translation>
    </message>
    <message>
        <source>Differs from the current notes</source>
        <translation>Anders als die aktuellen Notizen</translation>
    </message>
    <message>
        <source>Nothing to restore yet: no backup has been made. The first time each day that the program ends, it keeps the notes as they were before that save, so a note can be restored from the next day you use the program.</source>
        <translation>Noch nichts wiederherzustellen: Es gibt noch keine Sicherung. Das erste Mal an jedem Tag, an dem das Programm endet, behält es die Notizen so, wie sie vor diesem Speichern waren; eine Notiz lässt sich also ab dem nächsten Tag wiederherstellen, an dem Sie das Programm benutzen.</translation>
    </message>
    <message>
        <source>Nothing to restore from this day: its backup was made before the day&apos;s first save, when there were no notes yet. A note can be restored from the next day you use the program.</source>
        <translation>Von diesem Tag gibt es nichts wiederherzustellen: Seine Sicherung entstand vor dem ersten Speichern des Tages, als es noch keine Notizen gab. Eine Notiz lässt sich ab dem nächsten Tag wiederherstellen, an dem Sie das Programm benutzen.</translation>
    </message>
</context>
<context>
    <name>orvane::ColorGrid</name>
    <message>
        <source>black</source>
        <translation>schwarz</translation>
    </message>
    <message>
        <source>maroon</source>
        <translation>kastanienbraun</translation>
    </message>
    <message>
        <source>green</source>
        <translation>grün</translation>
    </message>
    <message>
        <source>olive</source>
        <translation>oliv</translation>
    </message>
    <message>
        <source>navy</source>
        <translation>marineblau</translation>
    </message>
    <message>
        <source>purple</source>
        <translation>violett</translation>
    </message>
    <message>
        <source>teal</source>
        <translation>petrol</translation>
    </message>
    <message>
        <source>silver</source>
        <translation>silber</translation>
    </message>
    <message>
        <source>gray</source>
        <translation>grau</translation>
    </message>
    <message>
        <source>red</source>
        <translation>rot</translation>
    </message>
    <message>
        <source>lime</source>
        <translation>hellgrün</translation>
    </message>
    <message>
        <source>yellow</source>
        <translation>gelb</translation>
    </message>
    <message>
        <source>blue</source>
        <translation>blau</translation>
    </message>
    <message>
        <source>fuchsia</source>
        <translation>magenta</translation>
    </message>
    <message>
        <source>aqua</source>
        <translation>türkis</translation>
    </message>
    <message>
        <source>white</source>
        <translation>weiß</translation>
    </message>
    <message>
        <source>Left click or Space chooses the text colour; right click or Shift+Space chooses the background colour; the arrow keys move between the cells.</source>
        <translation>Linksklick oder Leertaste wählt die Textfarbe; Rechtsklick oder Umschalt+Leertaste wählt die Hintergrundfarbe; mit den Pfeiltasten wechseln Sie zwischen den Feldern.</translation>
    </message>
    <message>
        <source>Colours: %1</source>
        <translation>Farben: %1</translation>
    </message>
    <message>
        <source>, text and background colour</source>
        <translation>, Text- und Hintergrundfarbe</translation>
    </message>
    <message>
        <source>, text colour</source>
        <translation>, Textfarbe</translation>
    </message>
    <message>
        <source>, background colour</source>
        <translation>, Hintergrundfarbe</translation>
    </message>
</context>
<context>
    <name>orvane::CommandLine</name>
    <message>
        <source>%1 %2
Copyright (C) %3 Orvane Technology
</source>
        <translation>%1 %2
Copyright (C) %3 Orvane Technology
</translation>
    </message>
    <message>
        <source>%1: unrecognized option &apos;%2&apos;
Usage: %1 [SETUP | --help | --version]
Try &apos;%1 --help&apos; for more information.
</source>
        <translation>%1: unbekannte Option &apos;%2&apos;
Aufruf: %1 [SETUP | --help | --version]
&apos;%1 --help&apos; gibt weitere Informationen.
</translation>
    </message>
    <message>
        <source>Usage: %1 [SETUP | --help | --version]
  or:  %1 COMMAND
Sticky notes on the desktop: up to 100 notes, each in its own window.

  SETUP          install a copy of the program into a directory you choose
  -h, --help     show this help and exit
  -v, --version  show the version and exit

A COMMAND goes to the running program, which is started first when none runs:
  --new [TEXT]   a new note holding TEXT, in front; --new - reads the text
                 from standard input
  --show-all     show all notes
  --hide-all     hide all notes
  --toggle       hide all notes when one is shown, else show them all
  --main-window  bring the main window to the front
  --list         print each note&apos;s number and caption
  --find TEXT    bring the first note holding TEXT to the front, with TEXT
                 selected (letter case aside); exit status 1 when none does
Bind a command to a key in the desktop&apos;s keyboard shortcut settings.
Exit status: 0 done, 1 refused or not found, 2 a bad call.

The notes, the settings file and the journal are kept beside the program when
its directory is yours; otherwise (installed from a package) in
$XDG_DATA_HOME/orvane-notes/, that is ~/.local/share/orvane-notes/.
</source>
        <translation>Aufruf: %1 [SETUP | --help | --version]
  oder:  %1 BEFEHL
Haftnotizen auf dem Bildschirm: bis zu 100 Notizen, jede in einem eigenen Fenster.

  SETUP          eine Kopie des Programms in ein Verzeichnis Ihrer Wahl installieren
  -h, --help     diese Hilfe zeigen und beenden
  -v, --version  die Version zeigen und beenden

Ein BEFEHL geht an das laufende Programm, das zuerst gestartet wird, wenn keines läuft:
  --new [TEXT]   eine neue Notiz mit TEXT, im Vordergrund; --new - liest den Text
                 von der Standardeingabe
  --show-all     alle Notizen zeigen
  --hide-all     alle Notizen verbergen
  --toggle       alle Notizen verbergen, wenn eine zu sehen ist, sonst alle zeigen
  --main-window  das Hauptfenster in den Vordergrund holen
  --list         Nummer und Titel jeder Notiz ausgeben
  --find TEXT    die erste Notiz mit TEXT in den Vordergrund holen, TEXT markiert
                 (ohne Rücksicht auf Groß- und Kleinschreibung); Status 1, wenn keine ihn enthält
Einen Befehl legen Sie in den Tastenkürzel-Einstellungen der Arbeitsumgebung auf eine Taste.
Rückgabewert: 0 erledigt, 1 abgelehnt oder nicht gefunden, 2 ein fehlerhafter Aufruf.

Die Notizen, die Einstellungsdatei und das Journal liegen neben dem Programm, wenn
dessen Verzeichnis Ihnen gehört; sonst (aus einem Paket installiert) in
$XDG_DATA_HOME/orvane-notes/, also ~/.local/share/orvane-notes/.
</translation>
    </message>
    <message>
        <source>%1: option &apos;%2&apos; requires a text
Try &apos;%1 --help&apos; for more information.
</source>
        <translation>%1: Option &apos;%2&apos; verlangt einen Text
&apos;%1 --help&apos; gibt weitere Informationen.
</translation>
    </message>
    <message>
        <source>%1: extra word &apos;%2&apos; (put a text of several words in quotes)
Try &apos;%1 --help&apos; for more information.
</source>
        <translation>%1: überzähliges Wort &apos;%2&apos; (einen Text aus mehreren Wörtern in Anführungszeichen setzen)
&apos;%1 --help&apos; gibt weitere Informationen.
</translation>
    </message>
    <message>
        <source>%1: one command at a time (&apos;%2&apos;)
Try &apos;%1 --help&apos; for more information.
</source>
        <translation>%1: nur ein Befehl auf einmal (&apos;%2&apos;)
&apos;%1 --help&apos; gibt weitere Informationen.
</translation>
    </message>
</context>
<context>
    <name>orvane::DeletedNotesCommands</name>
    <message>
        <source>Deleted No&amp;tes...</source>
        <translation>&amp;Gelöschte Notizen...</translation>
    </message>
    <message>
        <source>Undo Delete</source>
        <translation>Löschen rückgängig machen</translation>
    </message>
    <message>
        <source>The Note could not be kept in the folder &quot;%1&quot;.
The Note has not been deleted.</source>
        <translation>Die Notiz konnte nicht im Ordner &quot;%1&quot; aufbewahrt werden.
Die Notiz wurde nicht gelöscht.</translation>
    </message>
    <message>
        <source>The Notes could not be kept in the folder &quot;%1&quot;.
No Note has been deleted.</source>
        <translation>Die Notizen konnten nicht im Ordner &quot;%1&quot; aufbewahrt werden.
Es wurde keine Notiz gelöscht.</translation>
    </message>
</context>
<context>
    <name>orvane::DeletedNotesDialog</name>
    <message>
        <source>Deleted Notes</source>
        <translation>Gelöschte Notizen</translation>
    </message>
    <message>
        <source>Deleted notes are kept for %1 days.</source>
        <translation>Gelöschte Notizen werden %1 Tage aufbewahrt.</translation>
    </message>
    <message>
        <source>Deleted notes</source>
        <translation>Gelöschte Notizen</translation>
    </message>
    <message>
        <source>Caption</source>
        <translation>Titel</translation>
    </message>
    <message>
        <source>Deleted</source>
        <translation>Gelöscht</translation>
    </message>
    <message>
        <source>First lines</source>
        <translation>Erste Zeilen</translation>
    </message>
    <message>
        <source>Among your notes</source>
        <translation>Unter Ihren Notizen</translation>
    </message>
    <message>
        <source>yes</source>
        <translation>ja</translation>
    </message>
    <message>
        <source>&amp;Restore</source>
        <translation>&amp;Wiederherstellen</translation>
    </message>
    <message>
        <source>Restore</source>
        <translation>Wiederherstellen</translation>
    </message>
    <message>
        <source>&amp;Close</source>
        <translation>&amp;Schließen</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Schließen</translation>
    </message>
</context>
<context>
    <name>orvane::DesktopMenu</name>
    <message>
        <source>Unable to create group.</source>
        <translation>Die Gruppe konnte nicht angelegt werden.</translation>
    </message>
    <message>
        <source>Unable to create icon.</source>
        <translation>Das Symbol konnte nicht angelegt werden.</translation>
    </message>
</context>
<context>
    <name>orvane::DesktopNotifier</name>
    <message>
        <source>Alarm: </source>
        <translation>Alarm: </translation>
    </message>
    <message>
        <source>Missed alarm</source>
        <translation>Verpasster Alarm</translation>
    </message>
    <message>
        <source>%1 missed alarms</source>
        <translation>%1 verpasste Alarme</translation>
    </message>
    <message>
        <source>%1 (%2)</source>
        <comment>a note&apos;s caption and when its alarm fell due</comment>
        <translation>%1 (%2)</translation>
    </message>
</context>
<context>
    <name>orvane::DirectorySync</name>
    <message>
        <source>(other machine) </source>
        <translation>(anderer Rechner) </translation>
    </message>
    <message>
        <source>(conflict copy) </source>
        <translation>(Konfliktkopie) </translation>
    </message>
</context>
<context>
    <name>orvane::FindReplaceController</name>
    <message>
        <source>Could not find &quot;</source>
        <translation>„</translation>
    </message>
    <message>
        <source>&quot; in any note.</source>
        <translation>“ wurde in keiner Notiz gefunden.</translation>
    </message>
    <message>
        <source>Found in %1: %2</source>
        <translation>Gefunden in %1: %2</translation>
    </message>
</context>
<context>
    <name>orvane::FindReplaceDialog</name>
    <message>
        <source>Find</source>
        <translation>Suchen</translation>
    </message>
    <message>
        <source>Replace</source>
        <translation>Ersetzen</translation>
    </message>
    <message>
        <source>Fi&amp;nd what:</source>
        <translation>Suchen &amp;nach:</translation>
    </message>
    <message>
        <source>Re&amp;place with:</source>
        <translation>&amp;Ersetzen durch:</translation>
    </message>
    <message>
        <source>Match &amp;case</source>
        <translation>&amp;Groß-/Kleinschreibung beachten</translation>
    </message>
    <message>
        <source>Direction</source>
        <translation>Richtung</translation>
    </message>
    <message>
        <source>&amp;Up</source>
        <translation>Nach &amp;oben</translation>
    </message>
    <message>
        <source>&amp;Down</source>
        <translation>Nach &amp;unten</translation>
    </message>
    <message>
        <source>&amp;Find Next</source>
        <translation>&amp;Weitersuchen</translation>
    </message>
    <message>
        <source>&amp;Replace</source>
        <translation>E&amp;rsetzen</translation>
    </message>
    <message>
        <source>Replace &amp;All</source>
        <translation>&amp;Alle ersetzen</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
</context>
<context>
    <name>orvane::FloppyCopy</name>
    <message>
        <source>Error writing to drive </source>
        <translation>Fehler beim Schreiben auf Laufwerk </translation>
    </message>
    <message>
        <source>
Please try again with another disk at a later time.</source>
        <translation>
Bitte versuchen Sie es später mit einer anderen Diskette noch einmal.</translation>
    </message>
    <message>
        <source>Could not find the file &quot;%1&quot;.
Please make sure all files are in this directory before copying.</source>
        <translation>Die Datei „%1“ wurde nicht gefunden.
Bitte stellen Sie vor dem Kopieren sicher, dass alle Dateien in diesem Verzeichnis liegen.</translation>
    </message>
    <message>
        <source>There is not enough free space on drive </source>
        <translation>Nicht genügend freier Speicherplatz auf Laufwerk </translation>
    </message>
    <message>
        <source>
Insert another floppy disk and try again at a later time.</source>
        <translation>
Legen Sie eine andere Diskette ein und versuchen Sie es später noch einmal.</translation>
    </message>
    <message>
        <source>Could not find the file
&quot;%1&quot;
The installation is not complete but will run.</source>
        <translation>Die Datei
„%1“
wurde nicht gefunden. Die Installation ist unvollständig, das Programm läuft aber.</translation>
    </message>
    <message>
        <source>Orvane Notes has been copied to </source>
        <translation>Orvane Notes wurde kopiert nach </translation>
    </message>
    <message>
        <source>
Thank you.

Orvane Technology.</source>
        <translation>
Vielen Dank.

Orvane Technology.</translation>
    </message>
    <message>
        <source>Please insert a disk in drive %1</source>
        <translation>Bitte legen Sie eine Diskette in Laufwerk %1 ein</translation>
    </message>
</context>
<context>
    <name>orvane::FontChoice</name>
    <message>
        <source>Size must be between %1 and %2.</source>
        <translation>Die Größe muss zwischen %1 und %2 liegen.</translation>
    </message>
</context>
<context>
    <name>orvane::HelpViewer</name>
    <message>
        <source>Orvane Notes Help</source>
        <translation>Orvane Notes-Hilfe</translation>
    </message>
    <message>
        <source>Help text</source>
        <translation>Hilfetext</translation>
    </message>
</context>
<context>
    <name>orvane::Installer</name>
    <message>
        <source>Could not find the file
&quot;%1&quot;
You may encounter errors running this program.</source>
        <translation>Die Datei
„%1“
wurde nicht gefunden. Beim Ausführen des Programms können Fehler auftreten.</translation>
    </message>
    <message>
        <source>Could not copy the file
&quot;%1&quot;
You may encounter errors running this program.</source>
        <translation>Die Datei
„%1“
konnte nicht kopiert werden. Beim Ausführen des Programms können Fehler auftreten.</translation>
    </message>
    <message>
        <source>Before you begin:

</source>
        <translation>Bevor Sie beginnen:

</translation>
    </message>
    <message>
        <source> does NOT alter any of your Windows INI-files.
If, at any time, you decide to remove this application simply delete all files in its directory.

Thank you for your support.

Orvane Technology</source>
        <translation> verändert KEINE Ihrer Windows-INI-Dateien.
Wenn Sie das Programm irgendwann entfernen möchten, löschen Sie einfach alle Dateien in seinem Verzeichnis.

Vielen Dank für Ihre Unterstützung.

Orvane Technology</translation>
    </message>
    <message>
        <source>
Please enter the directory path
where you want to install
</source>
        <translation>
Bitte geben Sie den Verzeichnispfad ein,
in den installiert werden soll:
</translation>
    </message>
    <message>
        <source>Please specify a drive-letter and the full path.</source>
        <translation>Bitte geben Sie einen Laufwerksbuchstaben und den vollständigen Pfad an.</translation>
    </message>
    <message>
        <source>You cannot install to a floppy-drive.
Please try again.</source>
        <translation>Auf ein Diskettenlaufwerk kann nicht installiert werden.
Bitte versuchen Sie es noch einmal.</translation>
    </message>
    <message>
        <source>You cannot install to a CD-ROM drive.
Please try agin.</source>
        <translation>Auf ein CD-ROM-Laufwerk kann nicht installiert werden.
Bitte versuchen Sie es noch einmal.</translation>
    </message>
    <message>
        <source>The directory you specified
&quot;%1&quot;
already exists. Please enter a unique directory name.</source>
        <translation>Das angegebene Verzeichnis
„%1“
existiert bereits. Bitte geben Sie einen neuen Verzeichnisnamen ein.</translation>
    </message>
    <message>
        <source>Could not create the directory you specified. Please try again.</source>
        <translation>Das angegebene Verzeichnis konnte nicht angelegt werden. Bitte versuchen Sie es noch einmal.</translation>
    </message>
    <message>
        <source>Are you sure you want to cancel the installation of %1?</source>
        <translation>Möchten Sie die Installation von %1 wirklich abbrechen?</translation>
    </message>
</context>
<context>
    <name>orvane::NoteCommands</name>
    <message>
        <source>Text Files (TXT) (%1)</source>
        <translation>Textdateien (TXT) (%1)</translation>
    </message>
    <message>
        <source>ASCII Files (ASC) (%1)</source>
        <translation>ASCII-Dateien (ASC) (%1)</translation>
    </message>
    <message>
        <source>All Files (*)</source>
        <translation>Alle Dateien (*)</translation>
    </message>
    <message>
        <source>Are you sure you want to delete
&quot;</source>
        <translation>Möchten Sie diese Notiz wirklich löschen?
&quot;</translation>
    </message>
    <message>
        <source>Open a File</source>
        <translation>Datei öffnen</translation>
    </message>
    <message>
        <source>The maximum number of Notes has been reached.</source>
        <translation>Die Höchstzahl an Notizen ist erreicht.</translation>
    </message>
    <message>
        <source>Could not create another Note.</source>
        <translation>Es konnte keine weitere Notiz angelegt werden.</translation>
    </message>
    <message>
        <source>The maximum number of 100 Notes has been reached.</source>
        <translation>Die Höchstzahl von 100 Notizen ist erreicht.</translation>
    </message>
    <message>
        <source>is too large to be imported. Maximum size is 32767 Bytes</source>
        <translation>ist zu groß für den Import. Die maximale Größe beträgt 32767 Bytes</translation>
    </message>
    <message>
        <source>Are you sure you want to delete all Notes?</source>
        <translation>Möchten Sie wirklich alle Notizen löschen?</translation>
    </message>
</context>
<context>
    <name>orvane::NoteDirectoryWatcher</name>
    <message>
        <source>A note was changed on this machine and on another one at the same time. Both are kept: the other machine&apos;s text is a new note beginning with &quot;%1&quot;.</source>
        <translation>Eine Notiz wurde auf diesem und auf einem anderen Rechner zugleich geändert. Beide bleiben erhalten: Der Text des anderen Rechners ist eine neue Notiz, die mit &quot;%1&quot; beginnt.</translation>
    </message>
    <message>
        <source>A note was changed on this machine and on another one at the same time. The changes were merged.</source>
        <translation>Eine Notiz wurde gleichzeitig auf diesem und auf einem anderen Rechner geändert. Die Änderungen wurden zusammengeführt.</translation>
    </message>
</context>
<context>
    <name>orvane::NoteFile</name>
    <message>
        <source>The note file holds a date or time that does not exist: &quot;%1&quot;.</source>
        <translation>Die Notizdatei enthält ein Datum oder eine Uhrzeit, die es nicht gibt: „%1“.</translation>
    </message>
</context>
<context>
    <name>orvane::NoteJournal</name>
    <message>
        <source>A recovery file from an earlier run could not be used. It was kept as &quot;%1&quot;. Your notes were loaded from their files as usual.</source>
        <translation>Eine Wiederherstellungsdatei aus einer früheren Sitzung konnte nicht verwendet werden. Sie wurde als „%1“ aufbewahrt. Ihre Notizen wurden wie gewohnt aus ihren Dateien geladen.</translation>
    </message>
    <message>
        <source>Orvane Notes did not close properly last time. The changes you made to your notes then have been recovered.</source>
        <translation>Orvane Notes wurde beim letzten Mal nicht ordnungsgemäß beendet. Die Änderungen, die Sie damals an Ihren Notizen vorgenommen haben, wurden wiederhergestellt.</translation>
    </message>
    <message>
        <source>Orvane Notes cannot keep a recovery copy of your changes in &quot;%1&quot;. Your notes will still be saved when you quit.</source>
        <translation>Orvane Notes kann in „%1“ keine Wiederherstellungskopie Ihrer Änderungen anlegen. Ihre Notizen werden beim Beenden trotzdem gespeichert.</translation>
    </message>
</context>
<context>
    <name>orvane::NoteList</name>
    <message>
        <source>Vertical scroll bar</source>
        <translation>Vertikale Bildlaufleiste</translation>
    </message>
    <message>
        <source>Horizontal scroll bar</source>
        <translation>Horizontale Bildlaufleiste</translation>
    </message>
</context>
<context>
    <name>orvane::NoteLoader</name>
    <message>
        <source>Out of memory. Some notes could not be loaded.</source>
        <translation>Nicht genügend Arbeitsspeicher. Einige Notizen konnten nicht geladen werden.</translation>
    </message>
</context>
<context>
    <name>orvane::NotePrinter</name>
    <message>
        <source>The note could not be printed.</source>
        <translation>Die Notiz konnte nicht gedruckt werden.</translation>
    </message>
    <message>
        <source>No printer is installed. To print on paper, add a printer in the system&apos;s printer settings.

Print the note to a PDF file instead?</source>
        <translation>Es ist kein Drucker eingerichtet. Um auf Papier zu drucken, richten Sie in den Druckereinstellungen des Systems einen Drucker ein.

Die Notiz stattdessen in eine PDF-Datei drucken?</translation>
    </message>
    <message>
        <source>The note could not be written to %1.</source>
        <translation>Die Notiz konnte nicht in %1 geschrieben werden.</translation>
    </message>
</context>
<context>
    <name>orvane::NoteStore</name>
    <message>
        <source>The note file &quot;%1&quot; is not a file.</source>
        <translation>Die Notizdatei „%1“ ist keine Datei.</translation>
    </message>
    <message>
        <source>The note file &quot;%1&quot; could not be read: %2</source>
        <translation>Die Notizdatei „%1“ konnte nicht gelesen werden: %2</translation>
    </message>
</context>
<context>
    <name>orvane::NoteTextActions</name>
    <message>
        <source>&amp;Open Link</source>
        <translation>Lin&amp;k öffnen</translation>
    </message>
    <message>
        <source>&amp;Add to Dictionary</source>
        <translation>Zum &amp;Wörterbuch hinzufügen</translation>
    </message>
    <message>
        <source>&amp;Ignore</source>
        <translation>&amp;Ignorieren</translation>
    </message>
</context>
<context>
    <name>orvane::RemoteCommands</name>
    <message>
        <source>Standard input could not be read.</source>
        <translation>Die Standardeingabe konnte nicht gelesen werden.</translation>
    </message>
    <message>
        <source>Orvane Notes could not be started.</source>
        <translation>Orvane Notes konnte nicht gestartet werden.</translation>
    </message>
    <message>
        <source>Orvane Notes did not answer.</source>
        <translation>Orvane Notes hat nicht geantwortet.</translation>
    </message>
    <message>
        <source>The text is too long for a note, which holds at most %1 characters. No note was made.</source>
        <translation>Der Text ist zu lang für eine Notiz, die höchstens %1 Zeichen fasst. Es wurde keine Notiz angelegt.</translation>
    </message>
    <message>
        <source>The text is too long for a note: %1 characters, a note holds at most %2. No note was made.</source>
        <translation>Der Text ist zu lang für eine Notiz: %1 Zeichen, eine Notiz fasst höchstens %2. Es wurde keine Notiz angelegt.</translation>
    </message>
    <message>
        <source>Orvane Notes is ending.</source>
        <translation>Orvane Notes wird beendet.</translation>
    </message>
    <message>
        <source>Orvane Notes waits for an answer in a dialog box.</source>
        <translation>Orvane Notes wartet in einem Dialogfenster auf eine Antwort.</translation>
    </message>
    <message>
        <source>No note was made.</source>
        <translation>Es wurde keine Notiz angelegt.</translation>
    </message>
    <message>
        <source>There is nothing to find.</source>
        <translation>Es gibt nichts zu suchen.</translation>
    </message>
    <message>
        <source>No note holds &quot;%1&quot;.</source>
        <translation>Keine Notiz enthält „%1“.</translation>
    </message>
    <message>
        <source>No note was made of %1.</source>
        <translation>Aus %1 wurde keine Notiz angelegt.</translation>
    </message>
    <message>
        <source>Orvane Notes does not know the command &quot;%1&quot;.</source>
        <translation>Orvane Notes kennt den Befehl „%1“ nicht.</translation>
    </message>
</context>
<context>
    <name>orvane::TfrmAbout</name>
    <message>
        <source>About Orvane Notes</source>
        <translation>Info über Orvane Notes</translation>
    </message>
    <message>
        <source>Orvane Technology logo</source>
        <translation>Logo von Orvane Technology</translation>
    </message>
    <message>
        <source>Orvane Notes icon</source>
        <translation>Symbol von Orvane Notes</translation>
    </message>
    <message>
        <source>&amp;Done</source>
        <translation>&amp;Fertig</translation>
    </message>
    <message>
        <source>Click to close this window.</source>
        <translation>Klicken, um dieses Fenster zu schließen.</translation>
    </message>
    <message>
        <source>%1 Pro - Version %2</source>
        <translation>%1 Pro – Version %2</translation>
    </message>
    <message>
        <source>Your notes are kept in
%1</source>
        <translation>Ihre Notizen liegen in
%1</translation>
    </message>
    <message>
        <source>Your notes are kept in %1</source>
        <translation>Ihre Notizen liegen in %1</translation>
    </message>
    <message>
        <source>3870704561371526087245616872686130685703</source>
        <extracomment>The rights line, encoded: two digits per character, the index into the about text table (see BuildAboutTable), 99 for a line break.</extracomment>
        <translation>387070684500684626086845302861356826247008681703</translation>
    </message>
    <message>
        <source>2268706839262817684799182452479907360624377047992024377047</source>
        <extracomment>The names of the telephone, fax, e-mail and postal address lines, one a line, encoded as the rights line is.</extracomment>
        <translation>2268706804281747991824524799073620243770479938177246266137040847</translation>
    </message>
</context>
<context>
    <name>orvane::TfrmAlarm</name>
    <message>
        <source>Alarm [</source>
        <translation>Alarm [</translation>
    </message>
    <message>
        <source>Click to select a date</source>
        <translation>Klicken, um ein Datum zu wählen</translation>
    </message>
    <message>
        <source>Date</source>
        <translation>Datum</translation>
    </message>
    <message>
        <source>Skip back a year</source>
        <translation>Ein Jahr zurück</translation>
    </message>
    <message>
        <source>Skip back a month</source>
        <translation>Einen Monat zurück</translation>
    </message>
    <message>
        <source>Today</source>
        <translation>Heute</translation>
    </message>
    <message>
        <source>Select today&apos;s date</source>
        <translation>Das heutige Datum wählen</translation>
    </message>
    <message>
        <source>Skip a month forward</source>
        <translation>Einen Monat vor</translation>
    </message>
    <message>
        <source>Skip a year forward</source>
        <translation>Ein Jahr vor</translation>
    </message>
    <message>
        <source>Time</source>
        <translation>Uhrzeit</translation>
    </message>
    <message>
        <source>Hour</source>
        <translation>Stunde</translation>
    </message>
    <message>
        <source>Minute</source>
        <translation>Minute</translation>
    </message>
    <message>
        <source>AM / PM</source>
        <translation>AM / PM</translation>
    </message>
    <message>
        <source>AM/PM</source>
        <translation>AM/PM</translation>
    </message>
    <message>
        <source>       Repeat Settings </source>
        <translation>       Wiederholung </translation>
    </message>
    <message>
        <source>Repeat alarm on selected days</source>
        <translation>Alarm an den gewählten Tagen wiederholen</translation>
    </message>
    <message>
        <source>Repeat</source>
        <translation>Wiederholen</translation>
    </message>
    <message>
        <source>Sunday</source>
        <translation>Sonntag</translation>
    </message>
    <message>
        <source>Monday</source>
        <translation>Montag</translation>
    </message>
    <message>
        <source>Tuesday</source>
        <translation>Dienstag</translation>
    </message>
    <message>
        <source>Wednesday</source>
        <translation>Mittwoch</translation>
    </message>
    <message>
        <source>Thursday</source>
        <translation>Donnerstag</translation>
    </message>
    <message>
        <source>Friday</source>
        <translation>Freitag</translation>
    </message>
    <message>
        <source>Saturday</source>
        <translation>Samstag</translation>
    </message>
    <message>
        <source>Repeat days</source>
        <translation>Wiederholungstage</translation>
    </message>
    <message>
        <source>&amp;Set</source>
        <translation>&amp;Stellen</translation>
    </message>
    <message>
        <source>Set alarm to selected date/time</source>
        <translation>Alarm auf das gewählte Datum und die gewählte Uhrzeit stellen</translation>
    </message>
    <message>
        <source>&amp;Reset</source>
        <translation>&amp;Löschen</translation>
    </message>
    <message>
        <source>Reset (remove) alarm</source>
        <translation>Alarm zurücksetzen (entfernen)</translation>
    </message>
    <message>
        <source>&amp;Cancel</source>
        <translation>&amp;Abbrechen</translation>
    </message>
    <message>
        <source>Cancel changes</source>
        <translation>Änderungen verwerfen</translation>
    </message>
</context>
<context>
    <name>orvane::TfrmColor</name>
    <message>
        <source>Left-click on a cell to change the forecolor.

Right-click on a cell to change the backcolor.</source>
        <translation>Linksklick auf ein Feld ändert die Textfarbe.

Rechtsklick auf ein Feld ändert die Hintergrundfarbe.</translation>
    </message>
    <message>
        <source>Color Selection</source>
        <translation>Farbauswahl</translation>
    </message>
    <message>
        <source>Sample text for
your notes.</source>
        <translation>Beispieltext für
Ihre Notizen.</translation>
    </message>
    <message>
        <source>Sample</source>
        <translation>Beispiel</translation>
    </message>
    <message>
        <source>&amp;OK</source>
        <translation>&amp;OK</translation>
    </message>
    <message>
        <source>&amp;Cancel</source>
        <translation>&amp;Abbrechen</translation>
    </message>
    <message>
        <source>Apply changes</source>
        <translation>Änderungen übernehmen</translation>
    </message>
    <message>
        <source>Cancel changes</source>
        <translation>Änderungen verwerfen</translation>
    </message>
    <message>
        <source>Yellow</source>
        <translation>Gelb</translation>
    </message>
    <message>
        <source>Green</source>
        <translation>Grün</translation>
    </message>
    <message>
        <source>Blue</source>
        <translation>Blau</translation>
    </message>
    <message>
        <source>Pink</source>
        <translation>Rosa</translation>
    </message>
    <message>
        <source>Purple</source>
        <translation>Lila</translation>
    </message>
    <message>
        <source>White</source>
        <translation>Weiß</translation>
    </message>
    <message>
        <source>Default</source>
        <translation>Standard</translation>
    </message>
</context>
<context>
    <name>orvane::TfrmMain</name>
    <message>
        <source>Click to add a new note. Shortcut: Ctrl-N</source>
        <translation>Klicken, um eine neue Notiz anzulegen. Tastenkürzel: Strg-N</translation>
    </message>
    <message>
        <source>Click to open a file. Shortcut: Ctrl-O</source>
        <translation>Klicken, um eine Datei zu öffnen. Tastenkürzel: Strg-O</translation>
    </message>
    <message>
        <source>Click to delete selected note. Shortcut: Ctrl-D</source>
        <translation>Klicken, um die gewählte Notiz zu löschen. Tastenkürzel: Strg-D</translation>
    </message>
    <message>
        <source>Click to print selected note. Shortcut: Ctrl-P</source>
        <translation>Klicken, um die gewählte Notiz zu drucken. Tastenkürzel: Strg-P</translation>
    </message>
    <message>
        <source>Click for help. Shortcut: F1</source>
        <translation>Klicken, um die Hilfe aufzurufen. Tastenkürzel: F1</translation>
    </message>
    <message>
        <source>New Note</source>
        <translation>Neue Notiz</translation>
    </message>
    <message>
        <source>Open a File</source>
        <translation>Datei öffnen</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>Löschen</translation>
    </message>
    <message>
        <source>Print</source>
        <translation>Drucken</translation>
    </message>
    <message>
        <source>Help</source>
        <translation>Hilfe</translation>
    </message>
    <message>
        <source>Exit</source>
        <translation>Beenden</translation>
    </message>
    <message>
        <source>Click to select. Double-click to show this note.</source>
        <translation>Klicken, um auszuwählen. Doppelklicken, um diese Notiz anzuzeigen.</translation>
    </message>
    <message>
        <source>Notes</source>
        <translation>Notizen</translation>
    </message>
    <message>
        <source>&amp;File</source>
        <translation>&amp;Datei</translation>
    </message>
    <message>
        <source>&amp;New Note</source>
        <translation>&amp;Neue Notiz</translation>
    </message>
    <message>
        <source>&amp;Open a File</source>
        <translation>Datei ö&amp;ffnen</translation>
    </message>
    <message>
        <source>&amp;Delete</source>
        <translation>&amp;Löschen</translation>
    </message>
    <message>
        <source>&amp;Print</source>
        <translation>&amp;Drucken</translation>
    </message>
    <message>
        <source>&amp;Set Alarm</source>
        <translation>&amp;Alarm stellen</translation>
    </message>
    <message>
        <source>&amp;Edit</source>
        <translation>&amp;Bearbeiten</translation>
    </message>
    <message>
        <source>&amp;Find</source>
        <translation>&amp;Suchen</translation>
    </message>
    <message>
        <source>&amp;Replace</source>
        <translation>&amp;Ersetzen</translation>
    </message>
    <message>
        <source>&amp;Hide All</source>
        <translation>Alle a&amp;usblenden</translation>
    </message>
    <message>
        <source>&amp;Show All</source>
        <translation>Alle an&amp;zeigen</translation>
    </message>
    <message>
        <source>&amp;Cascade All</source>
        <translation>Alle überlappend an&amp;ordnen</translation>
    </message>
    <message>
        <source>De&amp;lete All</source>
        <translation>Alle lö&amp;schen</translation>
    </message>
    <message>
        <source>E&amp;xit</source>
        <translation>Be&amp;enden</translation>
    </message>
    <message>
        <source>&amp;Setup</source>
        <translation>&amp;Einstellungen</translation>
    </message>
    <message>
        <source>&amp;User Interface</source>
        <translation>&amp;Benutzeroberfläche</translation>
    </message>
    <message>
        <source>&amp;Windows Default</source>
        <translation>&amp;Windows-Standard</translation>
    </message>
    <message>
        <source>&amp;3D Style</source>
        <translation>&amp;3D-Stil</translation>
    </message>
    <message>
        <source>&amp;Scrollbars</source>
        <translation>Bild&amp;laufleisten</translation>
    </message>
    <message>
        <source>&amp;None</source>
        <translation>&amp;Keine</translation>
    </message>
    <message>
        <source>&amp;Vertical Only</source>
        <translation>Nur &amp;vertikal</translation>
    </message>
    <message>
        <source>&amp;Horizontal Only</source>
        <translation>Nur &amp;horizontal</translation>
    </message>
    <message>
        <source>&amp;Both</source>
        <translation>&amp;Beide</translation>
    </message>
    <message>
        <source>Show &amp;Hints</source>
        <translation>&amp;Hinweise anzeigen</translation>
    </message>
    <message>
        <source>Show &amp;Date/Time/Alarm</source>
        <translation>&amp;Datum/Uhrzeit/Alarm anzeigen</translation>
    </message>
    <message>
        <source>&amp;Color ...</source>
        <translation>&amp;Farbe ...</translation>
    </message>
    <message>
        <source>&amp;Font ...</source>
        <translation>&amp;Schriftart ...</translation>
    </message>
    <message>
        <source>&amp;Help</source>
        <translation>&amp;Hilfe</translation>
    </message>
    <message>
        <source>&amp;Help Contents</source>
        <translation>&amp;Hilfethemen</translation>
    </message>
    <message>
        <source>Copy &amp;Program for a Friend</source>
        <translation>&amp;Programm für einen Freund kopieren</translation>
    </message>
    <message>
        <source>To Drive &amp;A:</source>
        <translation>Auf Laufwerk &amp;A:</translation>
    </message>
    <message>
        <source>To Drive &amp;B:</source>
        <translation>Auf Laufwerk &amp;B:</translation>
    </message>
    <message>
        <source>&amp;About Orvane Notes</source>
        <translation>&amp;Info über Orvane Notes</translation>
    </message>
    <message>
        <source>The help file could not be opened:
</source>
        <translation>Die Hilfedatei konnte nicht geöffnet werden:
</translation>
    </message>
    <message>
        <source>An error occurred while trying to save the notes. The disk is either full or write-protected.</source>
        <translation>Beim Speichern der Notizen ist ein Fehler aufgetreten. Der Datenträger ist entweder voll oder schreibgeschützt.</translation>
    </message>
    <message>
        <source>Error writing to disk. Remaining Notes can not be saved.</source>
        <translation>Fehler beim Schreiben auf den Datenträger. Die übrigen Notizen können nicht gespeichert werden.</translation>
    </message>
    <message>
        <source>You are running this application from a CD-ROM drive.
Therefore, any changes you make cannot be saved.
We recommend that you run SETUP.EXE and install this application on your harddisk.
Do you want to continue?</source>
        <translation>Sie starten dieses Programm von einem CD-ROM-Laufwerk.
Deshalb können Ihre Änderungen nicht gespeichert werden.
Wir empfehlen, SETUP.EXE auszuführen und das Programm auf Ihrer Festplatte zu installieren.
Möchten Sie fortfahren?</translation>
    </message>
    <message>
        <source>Orvane Notes Pro</source>
        <translation>Orvane Notes Pro</translation>
    </message>
    <message numerus="yes">
        <source>%n Notes</source>
        <translation>
            <numerusform>%n Notiz</numerusform>
            <numerusform>%n Notizen</numerusform>
        </translation>
    </message>
    <message>
        <source>&amp;Bring All Notes Here</source>
        <translation>Alle Notizen &amp;hierher holen</translation>
    </message>
    <message>
        <source>An error occurred while trying to make the daily backup of the notes in &quot;%1&quot;. The disk is either full or write-protected.</source>
        <translation>Beim Anlegen der täglichen Sicherung der Notizen in &quot;%1&quot; ist ein Fehler aufgetreten. Der Datenträger ist voll oder schreibgeschützt.</translation>
    </message>
    <message>
        <source>Restore from Bac&amp;kup...</source>
        <translation>Aus Sicherung &amp;wiederherstellen...</translation>
    </message>
    <message>
        <source>Start at &amp;Login</source>
        <translation>Beim &amp;Anmelden starten</translation>
    </message>
    <message>
        <source>The entry to start at login could not be written:
</source>
        <translation>Der Eintrag für den Start beim Anmelden konnte nicht geschrieben werden:
</translation>
    </message>
    <message>
        <source>The entry to start at login could not be removed:
</source>
        <translation>Der Eintrag für den Start beim Anmelden konnte nicht entfernt werden:
</translation>
    </message>
    <message>
        <source>Click to exit Orvane Notes. Shortcut: Ctrl-Q or ALT-F4.</source>
        <translation>Klicken, um Orvane Notes zu beenden. Tastenkürzel: Strg-Q oder Alt-F4.</translation>
    </message>
    <message>
        <source>Notes in the &amp;Task Bar</source>
        <translation>Notizen in der &amp;Taskleiste</translation>
    </message>
    <message>
        <source>Check &amp;Spelling</source>
        <translation>&amp;Rechtschreibung prüfen</translation>
    </message>
    <message>
        <source>Notes from another machine</source>
        <translation>Notizen von einem anderen Rechner</translation>
    </message>
</context>
<context>
    <name>orvane::TfrmNote</name>
    <message>
        <source>Empty note</source>
        <translation>Leere Notiz</translation>
    </message>
    <message>
        <source>Note text</source>
        <translation>Notiztext</translation>
    </message>
    <message>
        <source>Vertical scroll bar</source>
        <translation>Vertikale Bildlaufleiste</translation>
    </message>
    <message>
        <source>Horizontal scroll bar</source>
        <translation>Horizontale Bildlaufleiste</translation>
    </message>
    <message>
        <source>&amp;Main Window</source>
        <translation>&amp;Hauptfenster</translation>
    </message>
    <message>
        <source>&amp;New Note</source>
        <translation>&amp;Neue Notiz</translation>
    </message>
    <message>
        <source>&amp;Open a File</source>
        <translation>Datei ö&amp;ffnen</translation>
    </message>
    <message>
        <source>&amp;Delete</source>
        <translation>&amp;Löschen</translation>
    </message>
    <message>
        <source>&amp;Print</source>
        <translation>&amp;Drucken</translation>
    </message>
    <message>
        <source>&amp;Set Alarm</source>
        <translation>&amp;Alarm stellen</translation>
    </message>
    <message>
        <source>&amp;Edit</source>
        <translation>&amp;Bearbeiten</translation>
    </message>
    <message>
        <source>Cu&amp;t</source>
        <translation>&amp;Ausschneiden</translation>
    </message>
    <message>
        <source>&amp;Copy</source>
        <translation>&amp;Kopieren</translation>
    </message>
    <message>
        <source>&amp;Paste</source>
        <translation>E&amp;infügen</translation>
    </message>
    <message>
        <source>Select &amp;All</source>
        <translation>Alles &amp;markieren</translation>
    </message>
    <message>
        <source>&amp;Find</source>
        <translation>&amp;Suchen</translation>
    </message>
    <message>
        <source>&amp;Replace</source>
        <translation>&amp;Ersetzen</translation>
    </message>
    <message>
        <source>&amp;Hide All</source>
        <translation>Alle a&amp;usblenden</translation>
    </message>
    <message>
        <source>&amp;Show All</source>
        <translation>Alle an&amp;zeigen</translation>
    </message>
    <message>
        <source>&amp;Cascade All</source>
        <translation>Alle überlappend an&amp;ordnen</translation>
    </message>
    <message>
        <source>De&amp;lete All</source>
        <translation>Alle lö&amp;schen</translation>
    </message>
    <message>
        <source>E&amp;xit</source>
        <translation>Be&amp;enden</translation>
    </message>
    <message>
        <source>Upd.: </source>
        <translation>Akt.: </translation>
    </message>
    <message>
        <source>Click right mouse button for options.
</source>
        <translation>Rechtsklick für weitere Befehle.
</translation>
    </message>
    <message>
        <source>Alarm: </source>
        <translation>Alarm: </translation>
    </message>
    <message>
        <source>The text on the clipboard
is too large to be pasted whole. Maximum size is %1 characters
What was not pasted stays on the clipboard.</source>
        <translation>Der Text in der Zwischenablage
ist zu groß, um ganz eingefügt zu werden. Die maximale Größe beträgt %1 Zeichen
Was nicht eingefügt wurde, bleibt in der Zwischenablage.</translation>
    </message>
    <message>
        <source>The dropped text
is too large to be inserted whole. Maximum size is %1 characters</source>
        <translation>Der abgelegte Text
ist zu groß, um ganz eingefügt zu werden. Die maximale Größe beträgt %1 Zeichen</translation>
    </message>
    <message>
        <source>&amp;Keep on Top</source>
        <translation>Immer im &amp;Vordergrund</translation>
    </message>
    <message>
        <source>On All &amp;Workspaces</source>
        <translation>Auf allen Arbei&amp;tsflächen</translation>
    </message>
    <message>
        <source>Colo&amp;r...</source>
        <translation>Fa&amp;rbe...</translation>
    </message>
    <message>
        <source>&amp;Use Default Colors</source>
        <translation>Standardfarben ver&amp;wenden</translation>
    </message>
</context>
<context>
    <name>orvane::TfrmSetup</name>
    <message>
        <source>Could not find the file
&quot;%1&quot;</source>
        <translation>Die Datei
„%1“
wurde nicht gefunden.</translation>
    </message>
    <message>
        <source> Setup</source>
        <translation> Installation</translation>
    </message>
    <message>
        <source>   Copyright © </source>
        <translation>   Copyright © </translation>
    </message>
    <message>
        <source> Orvane Technology</source>
        <translation> Orvane Technology</translation>
    </message>
</context>
<context>
    <name>orvane::TrayIcon</name>
    <message>
        <source>&amp;New Note</source>
        <translation>&amp;Neue Notiz</translation>
    </message>
    <message>
        <source>&amp;Show All</source>
        <translation>Alle an&amp;zeigen</translation>
    </message>
    <message>
        <source>&amp;Hide All</source>
        <translation>Alle a&amp;usblenden</translation>
    </message>
    <message>
        <source>&amp;Main Window</source>
        <translation>&amp;Hauptfenster</translation>
    </message>
    <message>
        <source>E&amp;xit</source>
        <translation>Be&amp;enden</translation>
    </message>
    <message>
        <source>Orvane Notes Pro</source>
        <translation>Orvane Notes Pro</translation>
    </message>
    <message>
        <source>Alarm: %1</source>
        <translation>Alarm: %1</translation>
    </message>
    <message numerus="yes">
        <source>%n Notes</source>
        <translation>
            <numerusform>%n Notiz</numerusform>
            <numerusform>%n Notizen</numerusform>
        </translation>
    </message>
    <message>
        <source>Missed alarm: %1 (%2)</source>
        <translation>Verpasster Alarm: %1 (%2)</translation>
    </message>
    <message>
        <source>Merged with another machine: %1</source>
        <translation>Mit einem anderen Rechner zusammengeführt: %1</translation>
    </message>
    <message>
        <source>Kept from another machine: %1</source>
        <translation>Von einem anderen Rechner behalten: %1</translation>
    </message>
</context>
</TS>
