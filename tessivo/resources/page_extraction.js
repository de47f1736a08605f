// Runs inside the rendered page and gathers its content as one map. The map comes back as
// JSON text, so that the order of its keys survives the trip to the engine.
() => {
  // Nested matches repeat the page in every ancestor's HTML, and the report reads none of it:
  // each element's HTML is cut, and a result past the cap is refused (in UTF-16 code units).
  const htmlLength = 500;
  const resultCap = 8 * 1024 * 1024;

  const trimmedText = (element) => (element.textContent || '').trim();

  const recordOf = (element) => ({
    text: trimmedText(element),
    html: element.innerHTML.slice(0, htmlLength),
    attributes: attributesOf(element),
    tagName: element.tagName.toLowerCase(),
  });

  const attributesOf = (element) => {
    const attributes = {};
    for (const attribute of element.attributes) attributes[attribute.name] = attribute.value;
    return attributes;
  };

  // querySelectorAll lists each element once, in document order, even for a selector list.
  const recordsOf = (selector) => Array.from(document.querySelectorAll(selector), recordOf);

  // Filtered before the records are built: most divs of a page are too long or too short.
  const longerTextBlocks = () =>
    Array.from(document.querySelectorAll('div'))
      .filter((element) => {
        const length = trimmedText(element).length;
        return length > 20 && length < 1000;
      })
      .map(recordOf);

  const structuredData = () => {
    const items = [];
    for (const script of document.querySelectorAll('script[type="application/ld+json"]')) {
      try {
        items.push(JSON.parse(script.textContent));
      } catch (error) {
        // A script that is not valid JSON is left out.
      }
    }
    return items;
  };

  const dataAttributeElements = () =>
    Array.from(document.querySelectorAll('*'))
      .filter((element) =>
        Array.from(element.attributes).some((attribute) => attribute.name.startsWith('data-')))
      .map((element) => {
        const record = recordOf(element);
        return { element: record.tagName, attributes: record.attributes, text: record.text };
      });

  const result = {
    title: document.title,
    url: window.location.href,
    bodyText: document.body ? trimmedText(document.body) : '',
    headings: {
      h1: recordsOf('h1'),
      h2: recordsOf('h2'),
      h3: recordsOf('h3'),
      h4: recordsOf('h4'),
      h5: recordsOf('h5'),
      h6: recordsOf('h6'),
    },
    links: recordsOf('a'),
    buttons: recordsOf('button'),
    inputs: recordsOf('input'),
    paragraphs: recordsOf('p'),
    divs: longerTextBlocks(),
    lists: recordsOf('ul, ol'),
    listItems: recordsOf('li'),
    images: recordsOf('img'),
    videos: recordsOf('video'),
    tables: recordsOf('table'),
    forms: recordsOf('form'),
    iframes: recordsOf('iframe'),
    eventContent: {
      cards: recordsOf('[class*="card"], [class*="item"], [class*="event"]'),
      schedule: recordsOf('[class*="schedule"], [class*="agenda"], [class*="program"]'),
      speakers: recordsOf('[class*="speaker"], [class*="presenter"]'),
      sessions: recordsOf('[class*="session"], [class*="talk"], [class*="presentation"]'),
      times: recordsOf('[class*="time"], [class*="date"], [class*="when"]'),
      structuredData: structuredData(),
      reactData: dataAttributeElements(),
    },
  };

  // Lone surrogates cannot be read as JSON on the other side; they become U+FFFD.
  const text = JSON.stringify(result, (key, value) =>
    typeof value === 'string' && value.toWellFormed ? value.toWellFormed() : value);
  if (text.length > resultCap)
    throw new Error(`The page's content (${text.length} characters) exceeds ${resultCap}`);
  return text;
}
