-- pandoc filter of the teachers' guide: one source, two forms.
-- Plain text (はじめにお読みください.txt): the title and headings underlined, the sections
-- listed under the title, each picture named where it stands, characters code page 932 lacks
-- in words, what only the page needs left out.
-- HTML (はじめにお読みください.html): what only the text needs left out, a link back to the
-- contents (which pandoc makes) at the end of each section.

local plain = FORMAT == "plain"

-- Columns a text takes in a fixed-width font: East Asian wide and full-width characters two.
local function columns(text)
  local width = 0
  for _, code in utf8.codes(text) do
    local wide = (code >= 0x1100 and code <= 0x115F) or (code >= 0x2E80 and code <= 0xA4CF)
      or (code >= 0xAC00 and code <= 0xD7A3) or (code >= 0xF900 and code <= 0xFAFF)
      or (code >= 0xFE30 and code <= 0xFE4F) or (code >= 0xFF00 and code <= 0xFF60)
      or (code >= 0xFFE0 and code <= 0xFFE6) or code >= 0x20000
    width = width + (wide and 2 or 1)
  end
  return width
end

local function underlined(text, mark)
  return pandoc.Para({pandoc.Str(text), pandoc.LineBreak(), pandoc.Str(string.rep(mark, columns(text)))})
end

function Div(div)
  if div.classes:includes(plain and "html-only" or "plain-only") then
    return {}
  end
end

local sections = {}
local contents_link_title = "▲ 目次へ"
local sections_seen = 0

local function back_to_contents()
  return pandoc.Div({pandoc.Para({pandoc.Link(contents_link_title, "#TOC")})},
    pandoc.Attr("", {"to-contents"}))
end

function Header(header)
  if plain then
    local text = pandoc.utils.stringify(header)
    if header.level == 1 then
      table.insert(sections, text)
    end
    return underlined(text, header.level == 1 and "=" or "-")
  end
  if header.level == 1 then
    sections_seen = sections_seen + 1
    if sections_seen == 1 then
      return nil
    end
    return {back_to_contents(), header}
  end
end

-- A text the text file's code page lacks, given in words: [♡]{plain="ハートの記号"}, and
-- likewise an example in code, `pc-ä`{plain="..."}.
local function in_words(element)
  if plain and element.attributes.plain then
    return pandoc.Str(element.attributes.plain)
  end
end
Span = in_words
Code = in_words

function Image(image)
  if plain then
    return pandoc.Str("［図：" .. pandoc.utils.stringify(image.caption) .. "］")
  end
end

-- The text's contents: the sections by name, after the title and the note above them.
local function contents()
  local lines = {pandoc.Str("目次"), pandoc.LineBreak(), pandoc.Str("----")}
  for _, section in ipairs(sections) do
    table.insert(lines, pandoc.LineBreak())
    table.insert(lines, pandoc.Str("　" .. section))
  end
  return pandoc.Para(lines)
end

function Pandoc(document)
  if plain then
    local after_note = document.blocks[1] and document.blocks[1].t == "Div" and 2 or 1
    document.blocks:insert(after_note, contents())
    if document.meta.title then
      local title = pandoc.utils.stringify(document.meta.title)
      document.blocks:insert(1, underlined(title, "="))
    end
  else
    document.blocks:insert(back_to_contents())
  end
  return document
end
