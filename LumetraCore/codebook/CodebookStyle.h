#pragma once

namespace lumetra {

// The page's whole style: readable on a screen, and on paper (A4 or Letter alike, as the printer
// has it) with each variable on a page of its own.
inline constexpr const char* codebookStyle = R"css(
:root { color-scheme: light; --ink: #1f2328; --muted: #5b6370; --rule: #d6d9de; --band: #f4f5f7; }
* { box-sizing: border-box; }
body { font: 14px/1.45 "DejaVu Sans", "Segoe UI", Helvetica, Arial, sans-serif; color: var(--ink);
  margin: 0 auto; max-width: 980px; padding: 24px 28px 48px; }
h1 { font-size: 24px; margin: 0 0 4px; }
h2 { font-size: 19px; margin: 0 0 8px; }
h3 { font-size: 14px; margin: 18px 0 6px; color: var(--muted); text-transform: uppercase;
  letter-spacing: .04em; }
.subtitle { color: var(--muted); margin: 0 0 16px; }
dl.facts { display: grid; grid-template-columns: max-content 1fr; gap: 3px 18px; margin: 0; }
dl.facts dt { color: var(--muted); }
dl.facts dd { margin: 0; overflow-wrap: anywhere; }
table { border-collapse: collapse; margin: 4px 0 8px; max-width: 100%; }
th, td { padding: 3px 10px 3px 0; text-align: left; vertical-align: top; }
td { overflow-wrap: anywhere; }
td.n, th.n, td.note { white-space: nowrap; overflow-wrap: normal; }
thead th { border-bottom: 1px solid var(--rule); color: var(--muted); font-weight: 600; }
td.n, th.n { text-align: right; font-variant-numeric: tabular-nums; }
tbody tr:nth-child(even) { background: var(--band); }
.note { color: var(--muted); font-size: 12px; }
.missing-row td { color: #8a5a1c; }
.name { font-family: "DejaVu Sans Mono", Menlo, Consolas, monospace; }
.label { color: var(--muted); font-weight: normal; }
pre.documents { white-space: pre-wrap; background: var(--band); padding: 8px 10px; margin: 4px 0; }
nav.contents table { width: 100%; }
nav.contents td { padding: 2px 10px 2px 0; }
nav.contents a { color: inherit; text-decoration: none; }
nav.contents a:hover { text-decoration: underline; }
svg.tiny { display: block; }
.figures { display: flex; flex-wrap: wrap; gap: 8px 32px; align-items: flex-start; }
figure { margin: 0; }
figcaption { color: var(--muted); font-size: 12px; }
section.file, nav.contents, section.variable { margin-top: 28px; }
section.variable { border-top: 1px solid var(--rule); padding-top: 18px; }
footer { margin-top: 32px; color: var(--muted); font-size: 12px; }
@page { margin: 16mm 14mm; }
@media print {
  body { max-width: none; padding: 0; font-size: 11pt; }
  nav.contents { break-before: page; }
  section.variable { break-before: page; border-top: none; padding-top: 0; margin-top: 0; }
  tr, figure, dl.facts { break-inside: avoid; }
  thead { display: table-header-group; }
  nav.contents a::after { content: none; }
}
)css";

} // namespace lumetra
